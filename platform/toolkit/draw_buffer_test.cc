// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of any width: a draw buffer holds every cell written to it, and the standing
// views draw whole on terminals far wider than the PC's.
#include "platform/toolkit/draw_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/static_text.h"

namespace toolkit {
namespace {

// Rows and whole screens are checked at widths from 257 to 4000 columns, where the last columns
// matter most. Two tests write to a DrawBuffer directly and read its cells back. The third
// composes an application with a window of controls and reads the headless screen, using
// uniformFrom() to show that a stretch of a row has no break in it.
constexpr int kWidths[] = {257, 300, 1000, 4000};

TEST(DrawBufferTest, EveryWriteLandsWhateverTheColumn) {
  for (const int w : kWidths) {
    DrawBuffer b;
    // The fill goes first and the others overwrite its right end. For w = 300, abc takes columns
    // 297 to 299, x and y take 294 and 295, p takes 292 and q 291, so column 290 still shows the
    // fill.
    b.moveChar(0, '.', 0x17, w);
    b.moveStr(w - 3, "abc", 0x20);
    b.moveCStr(w - 6, "~x~y", 0x4030);
    b.putChar(w - 8, 'p');
    // putChar() left the attribute of the fill in this cell, and this call replaces it without
    // touching the p.
    b.putAttribute(w - 8, 0x50);
    const Cell tail[] = {{'q', 0x60}};
    b.moveBuf(w - 9, tail, 1);
    const Cell* row = b.row(w);
    EXPECT_EQ(row[w - 10], (Cell{'.', 0x17})) << w;
    EXPECT_EQ(row[w - 9], (Cell{'q', 0x60})) << w;
    EXPECT_EQ(row[w - 8], (Cell{'p', 0x50})) << w;
    EXPECT_EQ(row[w - 6], (Cell{'x', 0x40})) << w;
    EXPECT_EQ(row[w - 5], (Cell{'y', 0x30})) << w;
    EXPECT_EQ(row[w - 1], (Cell{'c', 0x20})) << w;
  }
}

TEST(DrawBufferTest, CellsNeverWrittenAreBlank) {
  DrawBuffer b;
  b.moveChar(2, 'x', 0x1F, 1);
  // Column 0 came into being when the write to column 2 grew the row, column 599 when row() grew
  // it; both ways must give blanks.
  const Cell* row = b.row(600);
  EXPECT_EQ(row[0], Cell{});
  EXPECT_EQ(row[2], (Cell{'x', 0x1F}));
  EXPECT_EQ(row[599], Cell{});
}

// The cells from `from` to the end of row `y`, all equal to the one at `from`.
bool uniformFrom(const HeadlessScreen& screen, int from, int y, int width) {
  // An empty range, with from at or past width, counts as uniform.
  for (int x = from; x < width; ++x) {
    if (screen.charAt(x, y) != screen.charAt(from, y) ||
        screen.attrAt(x, y) != screen.attrAt(from, y)) {
      return false;
    }
  }
  return true;
}

TEST(DrawBufferTest, StandingViewsDrawTheirWholeWidthOnWideScreens) {
  for (const int w : kWidths) {
    HeadlessEnvironment env(w, 30);
    Application app({env.screen, env.input, env.clock});
    app.flushScreen();
    EXPECT_EQ(env.screen.charAt(w - 1, 10), 0xB1) << w << ": the desktop";
    EXPECT_TRUE(uniformFrom(env.screen, 1, 10, w)) << w << ": the desktop";
    EXPECT_TRUE(uniformFrom(env.screen, 100, 0, w)) << w << ": the menu bar";
    EXPECT_TRUE(uniformFrom(env.screen, 100, 29, w)) << w << ": the status line";

    // The menu bar takes screen row 0, so each window row appears one row lower on the screen: the
    // text at window row 1 is checked at row 2.
    auto* window = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, w, 20}, "Wide"));
    const std::string wide(static_cast<size_t>(w), 'w');
    window->insert(std::make_unique<StaticText>(Rect{1, 1, w - 1, 2}, wide));
    auto* list = window->insert(std::make_unique<ListBox>(Rect{1, 2, w - 1, 4}, 1, nullptr));
    // One item in a list two rows high leaves the second row empty, so both kinds of row get
    // checked.
    list->newList(1, [&](int) { return wide; });
    auto* line = window->insert(std::make_unique<InputLine>(Rect{1, 5, w - 1, 6}, 10));
    std::vector<uint8_t> record(line->dataSize());
    line->setData(record);
    app.flushScreen();
    EXPECT_EQ(env.screen.charAt(w - 1, 1), 0xBB) << w << ": the frame's corner";
    // The range stops before column w - 1, where the corner has a different character.
    EXPECT_TRUE(uniformFrom(env.screen, w / 2 + 10, 1, w - 1)) << w << ": the frame's top";
    EXPECT_TRUE(uniformFrom(env.screen, 1, 2, w - 1)) << w << ": the static text";
    EXPECT_EQ(env.screen.charAt(w - 2, 2), 'w') << w;
    EXPECT_TRUE(uniformFrom(env.screen, 100, 3, w - 2)) << w << ": the list's item";
    EXPECT_TRUE(uniformFrom(env.screen, 1, 4, w - 2)) << w << ": the list's empty row";
    EXPECT_TRUE(uniformFrom(env.screen, 2, 6, w - 1)) << w << ": the input line";
    EXPECT_TRUE(uniformFrom(env.screen, 1, 10, w - 1)) << w << ": the window's interior";
  }
}

}  // namespace
}  // namespace toolkit
