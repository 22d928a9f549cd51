// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop on terminals larger than the PC's: the list that grows and shows comments,
// the STATION box, live resizes and the way back from a screen too small, and clicks
// beyond column 223.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

constexpr int kEntries = 60;
constexpr int kListColumn = 3;  // the list's first text cell on the screen
constexpr int kListRow = 4;
constexpr int kCommentColumn = kListColumn + 26;

// Entry k (in frequency order) is at 2 MHz + 100 kHz k, named "Station k".
int32_t hertzOf(int k) { return 2'000'000 + 100'000 * k; }
std::string nameOf(int k) { return "Station " + std::to_string(k); }

std::string frequencyText(int k) {
  std::string hertz = std::to_string(hertzOf(k));
  hertz.insert(hertz.size() - 3, ".");
  hertz.insert(hertz.size() - 7, ".");
  return std::string(10 - hertz.size(), ' ') + hertz;
}

std::vector<uint8_t> recordFile() {
  std::vector<pr2250::fixtures::Bytes> records;
  for (int k = 0; k < kEntries; ++k) {
    records.push_back(pr2250::fixtures::Record(hertzOf(k), "RTTY", 0,
                                               nameOf(k) + "\r\nsecond line " + std::to_string(k)));
  }
  return pr2250::fixtures::Concat(records);
}

// Polls the screen until `ready` holds of it: a redraw may be caught half-way.
bool waitUntil(const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return true;
}

std::string row(const TmuxSession& tmux, int y) {
  const std::vector<std::string> rows = tmux.screen();
  return y < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(y)] : "";
}

class DesktopLayoutTest : public ::testing::Test {
 protected:
  TmuxSession& start(int width, int height) {
    console_.dir().write("LISTFREQ.HRD", recordFile());
    PaneSetup pane;
    pane.width = width;
    pane.height = height;
    tmux_ = &console_.start({}, pane);
    EXPECT_TRUE(tmux_->waitFor(frequencyText(0) + "  RTTY")) << tmux_->screenText();
    return *tmux_;
  }
  void TearDown() override {
    if (tmux_ == nullptr) return;
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  // The list shows `lines` entries from the first, with or without their comments.
  void expectList(int lines, bool comments) {
    // The screen is written top to bottom: once the last line is there, all are.
    ASSERT_TRUE(waitUntil([&] {
      return cellText(row(*tmux_, kListRow + lines - 1), kListColumn, 16) ==
             frequencyText(lines - 1) + "  RTTY";
    })) << tmux_->screenText();
    for (int k = 0; k < lines; ++k) {
      const std::string r = row(*tmux_, kListRow + k);
      EXPECT_EQ(cellText(r, kListColumn, 16), frequencyText(k) + "  RTTY") << k;
      EXPECT_EQ(cellText(r, kCommentColumn, 10),
                comments ? (nameOf(k) + "   ").substr(0, 10) : std::string(10, ' '))
          << k;
    }
    EXPECT_NE(cellText(row(*tmux_, kListRow + lines), kListColumn, 16),
              frequencyText(lines) + "  RTTY")
        << "no more lines than " << lines;
  }

  // The panel stands whole at the top right: its frame's four corners.
  void expectWholePanel(int width) {
    EXPECT_EQ(cellText(row(*tmux_, 1), width - 40, 1), "\u250c") << tmux_->screenText();
    EXPECT_EQ(cellText(row(*tmux_, 1), width - 1, 1), "\u2510");
    EXPECT_EQ(cellText(row(*tmux_, 29), width - 40, 1), "\u2514");
    EXPECT_EQ(cellText(row(*tmux_, 29), width - 1, 1), "\u2518");
  }

  // The STATION box shows entry k: the frequency and mode, then both comment lines.
  void expectStation(int width, int k) {
    const std::string second = "second line " + std::to_string(k);
    const auto secondShown = [&] {
      return cellText(row(*tmux_, 33), width - 38, static_cast<int>(second.size())) == second;
    };
    ASSERT_TRUE(waitUntil(secondShown)) << tmux_->screenText();
    EXPECT_NE(row(*tmux_, 30).find(" STATION "), std::string::npos) << tmux_->screenText();
    EXPECT_EQ(cellText(row(*tmux_, 31), width - 38, 16), frequencyText(k) + "  RTTY");
    EXPECT_EQ(cellText(row(*tmux_, 32), width - 38, 10), (nameOf(k) + "   ").substr(0, 10));
  }

  // Wider than any fixed row: every column is drawn (and under AddressSanitizer no
  // drawing read past a buffer, or the console would not end cleanly).
  void expectEveryColumnDrawn(int width, int height) {
    TmuxSession& tmux = start(width, height);
    ASSERT_TRUE(tmux.waitFor(" STATION ")) << tmux.screenText();
    expectList(std::min(height - 17, kEntries), true);
    expectWholePanel(width);
    expectStation(width, 0);
    // Beyond the comment the list's row is blank up to its frame.
    const int blank = width - 43 - (kCommentColumn + 30);
    EXPECT_EQ(cellText(row(tmux, kListRow), kCommentColumn + 30, blank), std::string(blank, ' '));
    // Under the STATION box the desktop shows its pattern to the last column.
    std::string pattern;
    for (int x = 0; x < 40; ++x) pattern += "\u2592";
    EXPECT_EQ(cellText(row(tmux, 40), width - 40, 40), pattern) << tmux.screenText();
    // The status line is blank between its keys and the free memory at its right end.
    const int gap = width - 120;
    EXPECT_EQ(cellText(row(tmux, height - 1), 100, gap), std::string(gap, ' '));
    EXPECT_EQ(tmux.screenText().find("\ufffd"), std::string::npos) << "no replacement characters";
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(DesktopLayoutTest, At120x40TheListShows23EntriesWithCommentsAndTheStationBox) {
  TmuxSession& tmux = start(120, 40);
  ASSERT_TRUE(tmux.waitFor(" STATION ")) << tmux.screenText();
  expectList(23, true);
  expectWholePanel(120);
  EXPECT_EQ(cellText(row(tmux, 3), kCommentColumn, 7), "Comment");
  tmux.sendKeys({"Down", "Down"});
  expectStation(120, 2);
}

TEST_F(DesktopLayoutTest, At200x60TheListShows43EntriesWithCommentsAndThePanelIsWhole) {
  TmuxSession& tmux = start(200, 60);
  ASSERT_TRUE(tmux.waitFor(" STATION ")) << tmux.screenText();
  expectList(43, true);
  expectWholePanel(200);
  expectStation(200, 0);
}

TEST_F(DesktopLayoutTest, At300x80EveryColumnIsDrawn) { expectEveryColumnDrawn(300, 80); }

TEST_F(DesktopLayoutTest, At1000x50EveryColumnIsDrawn) { expectEveryColumnDrawn(1000, 50); }

TEST_F(DesktopLayoutTest, ALiveResizeFrom80x25To120x40AndBackReflowsAtOnce) {
  TmuxSession& tmux = start(80, 25);
  expectList(8, false);
  EXPECT_EQ(row(tmux, 3).find("Comment"), std::string::npos);
  tmux.resize(120, 40);
  ASSERT_TRUE(waitUntil([&] { return cellText(row(tmux, 29), 80, 1) == "\u2514"; }))
      << tmux.screenText();
  expectList(23, true);
  expectWholePanel(120);
  tmux.resize(80, 25);
  // Until the console redraws, tmux shows the old screen's lower rows.
  ASSERT_TRUE(waitUntil([&] {
    return cellText(row(tmux, 13), 5, 18) == "Add Receiver Freq." &&
           cellText(row(tmux, 1), 40, 1) == "\u250c";
  })) << tmux.screenText();
  expectList(8, false);
}

TEST_F(DesktopLayoutTest, From100x30To40x10AndBackTheScreenIsWholeAgain) {
  TmuxSession& tmux = start(100, 30);
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  const std::vector<std::string> before = tmux.screen();
  tmux.resize(40, 10);
  ASSERT_TRUE(tmux.waitFor("Needs a terminal")) << tmux.screenText();
  tmux.resize(100, 30);
  ASSERT_TRUE(waitUntil([&] {
    return tmux.screen().size() == 30 && cellText(row(tmux, 29), 0, 11) == " Alt-X Exit";
  })) << tmux.screenText();
  ASSERT_TRUE(waitUntil([&] { return tmux.screen()[24] == before[24]; })) << tmux.screenText();
  const std::vector<std::string> after = tmux.screen();
  ASSERT_EQ(after.size(), before.size());
  // Row 0 holds the clock and the status line the free memory, which may have changed.
  for (size_t y = 1; y + 1 < after.size(); ++y) EXPECT_EQ(after[y], before[y]) << "row " << y;
  EXPECT_EQ(cellText(after.back(), 0, 80), cellText(before.back(), 0, 80));
  EXPECT_EQ(tmux.screenText().find("\ufffd"), std::string::npos) << "no replacement characters";
}

TEST_F(DesktopLayoutTest, AClickBeyondColumn223LandsWhereItWas) {
  TmuxSession& tmux = start(240, 30);
  ASSERT_EQ(tmux.paneFormat("#{mouse_sgr_flag}"), "1") << "SGR reports asked for";
  // "L S B" of the panel's mode cluster, at the panel's column 26.
  tmux.click(240 - 40 + 26, 1 + 4);
  EXPECT_FALSE(console_.line().read(std::chrono::seconds(10), 8).empty()) << "no frame";
  EXPECT_TRUE(waitUntil([&] { return cellText(row(tmux, 5), 240 - 40 + 18, 3) == "(\u2022)"; }))
      << tmux.screenText();
}

}  // namespace
}  // namespace e2e
