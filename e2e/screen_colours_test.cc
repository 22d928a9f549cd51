// SPDX-License-Identifier: GPL-3.0-or-later
// The colours the console's screen reaches the terminal with, read back from tmux: the
// titles of the focused and unfocused windows, the list's column header and the focused
// box's title keep a contrast of at least 2:1 under tmux-256color, under xterm-direct (RGB)
// and under screen (8 colours, where bold may or may not brighten), in xterm's default colours;
// so do the buttons' texts and hot letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/console.h"
#include "platform/terminal/colour_map.h"

namespace e2e {
namespace {

constexpr double kLeastContrast = 2.0;

// A colour as SGR sets it: the default, an index of the 256, or RGB.
struct Colour {
  enum Kind { kDefault, kIndexed, kRgb } kind = kDefault;
  uint32_t value = 0;
};

struct Pen {
  Colour foreground, background;
  bool reverse = false;
  bool bold = false;
};

// How the terminal draws bold on one of its eight colours: dark (a heavier face only),
// or as the bright colour (xterm's default, and screen's).
enum class BoldLook { kDark, kBright };

struct ShownCell {
  std::string glyph;
  Pen pen;
};

// The default colours are those the console tells curses: grey on black.
uint32_t rgbOf(const Colour& c, bool foreground) {
  switch (c.kind) {
    case Colour::kDefault:
      return foreground ? platform::xtermRgb(7) : platform::xtermRgb(0);
    case Colour::kIndexed:
      return platform::xtermRgb(static_cast<int>(c.value));
    case Colour::kRgb:
      break;
  }
  return c.value;
}

double contrastOf(const Pen& pen, BoldLook look = BoldLook::kDark) {
  Colour shown = pen.foreground;
  if (look == BoldLook::kBright && pen.bold && shown.kind == Colour::kIndexed && shown.value < 8) {
    shown.value += 8;
  }
  uint32_t fg = rgbOf(shown, true);
  uint32_t bg = rgbOf(pen.background, false);
  if (pen.reverse) std::swap(fg, bg);
  return platform::contrastRatio(fg, bg);
}

void applySgr(const std::string& parameters, Pen& pen) {
  std::vector<uint32_t> p;
  size_t start = 0;
  while (start <= parameters.size()) {
    const size_t end = parameters.find_first_of(";:", start);
    const std::string item = parameters.substr(start, end - start);
    p.push_back(item.empty() ? 0 : static_cast<uint32_t>(std::stoul(item)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (size_t i = 0; i < p.size(); ++i) {
    const uint32_t n = p[i];
    if (n == 0) {
      pen = Pen{};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n == 7) {
      pen.reverse = true;
    } else if (n == 27) {
      pen.reverse = false;
    } else if (n >= 30 && n <= 37) {
      pen.foreground = {Colour::kIndexed, n - 30};
    } else if (n >= 90 && n <= 97) {
      pen.foreground = {Colour::kIndexed, n - 90 + 8};
    } else if (n >= 40 && n <= 47) {
      pen.background = {Colour::kIndexed, n - 40};
    } else if (n >= 100 && n <= 107) {
      pen.background = {Colour::kIndexed, n - 100 + 8};
    } else if (n == 39) {
      pen.foreground = {};
    } else if (n == 49) {
      pen.background = {};
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (n == 38 ? pen.foreground : pen.background) = {Colour::kIndexed, p[i + 2]};
      i += 2;
    } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      (n == 38 ? pen.foreground : pen.background) = {Colour::kRgb,
                                                     p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]};
      i += 4;
    }
  }
}

// The cells of a capture with escape sequences; the pen carries over from row to row.
std::vector<std::vector<ShownCell>> cellsOf(const std::vector<std::string>& rows) {
  std::vector<std::vector<ShownCell>> cells;
  Pen pen;
  for (const std::string& row : rows) {
    std::vector<ShownCell>& line = cells.emplace_back();
    for (size_t i = 0; i < row.size();) {
      if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
        const size_t end = row.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
        if (end == std::string::npos) break;
        if (row[end] == 'm') applySgr(row.substr(i + 2, end - i - 2), pen);
        i = end + 1;
        continue;
      }
      size_t length = 1;
      while (i + length < row.size() &&
             (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      line.push_back({row.substr(i, length), pen});
      i += length;
    }
  }
  return cells;
}

struct Place {
  int row, column;
};

// Where `text` starts on the screen at or right of `fromColumn`.
std::optional<Place> find(const std::vector<std::vector<ShownCell>>& cells, const std::string& text,
                          int fromColumn = 0) {
  for (size_t r = 0; r < cells.size(); ++r) {
    for (size_t c = static_cast<size_t>(fromColumn); c + text.size() <= cells[r].size(); ++c) {
      bool match = true;
      for (size_t k = 0; k < text.size() && match; ++k) {
        match = cells[r][c + k].glyph == std::string(1, text[k]);
      }
      if (match) return Place{static_cast<int>(r), static_cast<int>(c)};
    }
  }
  return std::nullopt;
}

// The lowest contrast among the letters of `text` where it stands on the screen, in
// both looks of bold.
double lowestContrast(const std::vector<std::vector<ShownCell>>& cells, const std::string& text,
                      int fromColumn = 0) {
  const std::optional<Place> at = find(cells, text, fromColumn);
  if (!at) {
    ADD_FAILURE() << "no \"" << text << "\" on the screen";
    return 0;
  }
  double lowest = 21;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == ' ') continue;
    const ShownCell& cell = cells[at->row][at->column + k];
    for (const BoldLook look : {BoldLook::kDark, BoldLook::kBright}) {
      lowest = std::min(lowest, contrastOf(cell.pen, look));
    }
  }
  return lowest;
}

struct ColourCase {
  const char* term;
  uint32_t titleRgb;  // of the focused window's title, on
  uint32_t titleBackgroundRgb;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.term; }
};

class ScreenColoursTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ScreenColoursTest, TitlesHeaderAndFocusedBoxReachTwoToOne) {
  Console console;
  PaneSetup pane;
  pane.term = GetParam().term;
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("FREQUENCY DATABASE")) << tmux.screenText();
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();

  // At start the database window has the focus.
  auto cells = cellsOf(tmux.colouredScreen());
  EXPECT_GE(lowestContrast(cells, "FREQUENCY DATABASE"), kLeastContrast);
  if (const std::optional<Place> title = find(cells, "FREQUENCY DATABASE")) {
    const Pen& pen = cells[title->row][title->column].pen;
    EXPECT_EQ(rgbOf(pen.foreground, true), GetParam().titleRgb) << std::hex << pen.foreground.value;
    EXPECT_EQ(rgbOf(pen.background, false), GetParam().titleBackgroundRgb);
  }
  EXPECT_GE(lowestContrast(cells, "Frequency   Transmission"), kLeastContrast);
  EXPECT_GE(lowestContrast(cells, "PLESSEY PR 2250 REMOTE CONTROL"), kLeastContrast);
  // The default button with its hot letter, and a normal one.
  EXPECT_GE(lowestContrast(cells, "Add Receiver Freq."), kLeastContrast);
  EXPECT_GE(lowestContrast(cells, "Tune Receiver"), kLeastContrast);

  // F6 focuses the panel: its title, its focused box's title and the passive database title.
  tmux.sendKeys({"F6"});
  std::string panelTitle;
  for (int tries = 0; tries < 100; ++tries) {
    cells = cellsOf(tmux.colouredScreen());
    const std::optional<Place> at = find(cells, "PLESSEY PR 2250 REMOTE CONTROL");
    const std::optional<Place> database = find(cells, "FREQUENCY DATABASE");
    if (at && database &&
        contrastOf(cells[at->row][at->column].pen) !=
            contrastOf(cells[database->row][database->column].pen)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(lowestContrast(cells, "PLESSEY PR 2250 REMOTE CONTROL"), kLeastContrast);
  EXPECT_GE(lowestContrast(cells, "FREQUENCY DATABASE"), kLeastContrast);
  EXPECT_GE(lowestContrast(cells, "Frequency", 40), kLeastContrast) << "the focused box";
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

// White on the VGA grey: as the nearest of the 256, exactly, and at 8 colours as its
// stand-in, xterm's blue on its grey.
INSTANTIATE_TEST_SUITE_P(Types, ScreenColoursTest,
                         ::testing::Values(ColourCase{"tmux-256color", 0xFFFFFF, 0xA8A8A8},
                                           ColourCase{"xterm-direct", 0xFFFFFF, 0xAAAAAA},
                                           ColourCase{"screen", 0x0000EE, 0xE5E5E5}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                           std::string name = info.param.term;
                           return name.substr(0, name.find('-'));
                         });

}  // namespace
}  // namespace e2e
