// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse wheel end to end, on each terminal type in both report formats: it steps the
// readouts' digits and the BFO, one frame a notch, and scrolls the database list and the
// F1 list without moving a focus, so that "Tune while scrolling" tunes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

constexpr int kEntries = 12;
// Entry k (in frequency order) is at 2 MHz + k MHz.
int32_t hertzOf(int k) { return 2'000'000 + 1'000'000 * k; }

// Screen cells: the readout's digit row, the columns of its 1 kHz and 100 kHz digits, the
// BFO scale's row, a cell of the list, the list's first line, the CW item, the check box.
constexpr int kDigitRow = 4;
constexpr int kKilohertzColumn = 48;
constexpr int kHundredKilohertzColumn = 46;
constexpr int kBfoRow = 7;
constexpr int kBfoColumn = 44;
constexpr int kListColumn = 10;
constexpr int kListRow = 6;
constexpr int kFirstListRow = 4;

struct WheelCase {
  const char* term;
  bool classic;  // the classic report (\E[M) instead of the SGR one the console asks for
};

class WheelTest : public ::testing::TestWithParam<WheelCase> {
 protected:
  void SetUp() override {
    std::vector<pr2250::fixtures::Bytes> records;
    for (int k = 0; k < kEntries; ++k)
      records.push_back(pr2250::fixtures::Record(hertzOf(k), "USB"));
    console_.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(records));
    PaneSetup pane;
    pane.term = GetParam().term;
    tmux_ = &console_.start({}, pane);
    ASSERT_TRUE(tmux_->waitFor(" 2.000.000  USB")) << tmux_->screenText();
  }
  void TearDown() override {
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }
  void wheel(int x, int y, int notch) { tmux_->wheel(x, y, notch, GetParam().classic); }
  // The frequencies of the frames that arrive within the wait, `count` of them at least.
  std::vector<int32_t> frames(size_t count) {
    const std::vector<uint8_t> bytes = console_.line().read(kFrameWait, count * kFrameSize);
    std::vector<int32_t> hertz;
    for (size_t at = 0; at + kFrameSize <= bytes.size(); at += kFrameSize) {
      hertz.push_back(frameHertz(bytes.data() + at));
    }
    return hertz;
  }
  std::string firstListLine() const {
    const std::vector<std::string> rows = tmux_->screen();
    return rows.size() > kFirstListRow ? cellText(rows[kFirstListRow], 3, 15) : "";
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

// Given the database window focused with "Tune while scrolling" checked, a notch over the
// list should scroll it three lines and tune nothing; notches over the readout's digits
// should step them, a frame each, leaving the list's focus where it was.
TEST_P(WheelTest, TheWheelStepsTheDigitUnderThePointerAndScrollsTheListWithoutTuning) {
  tmux_->click(4, 21);
  ASSERT_TRUE(tmux_->waitFor("[X] Tune while scrolling")) << tmux_->screenText();
  tmux_->sendKeys({"Tab"});  // back to the list, on its first entry
  wheel(kListColumn, kListRow, -1);
  ASSERT_TRUE(tmux_->waitFor(" 5.000.000  USB")) << tmux_->screenText();
  EXPECT_EQ(firstListLine(), " 5.000.000  USB") << tmux_->screenText();
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "the wheel tuned";

  wheel(kKilohertzColumn, kDigitRow, 1);
  ASSERT_TRUE(tmux_->waitFor("10.001.000")) << tmux_->screenText();
  EXPECT_EQ(frames(1), std::vector<int32_t>{10'001'000});
  wheel(kHundredKilohertzColumn, kDigitRow, -1);
  wheel(kHundredKilohertzColumn, kDigitRow, -1);
  ASSERT_TRUE(tmux_->waitFor(" 9.801.000")) << tmux_->screenText();
  EXPECT_EQ(frames(2), (std::vector<int32_t>{9'901'000, 9'801'000})) << "a frame a notch";
  EXPECT_EQ(firstListLine(), " 5.000.000  USB") << "the list stays where the wheel left it";

  // The list kept the focus on its first entry: Down tunes the second.
  tmux_->sendKeys({"Down"});
  EXPECT_EQ(frames(1), std::vector<int32_t>{hertzOf(1)});
}

// Given the mode CW, a notch over the BFO scale should move the BFO one step, in a frame.
TEST_P(WheelTest, TheWheelMovesTheBfo) {
  tmux_->click(62, 8);  // C W
  ASSERT_TRUE(tmux_->waitFor("BFO")) << tmux_->screenText();
  ASSERT_EQ(console_.line().read(kFrameWait, kFrameSize).size(), kFrameSize);
  wheel(kBfoColumn, kBfoRow, 1);
  const std::vector<uint8_t> up = console_.line().read(kFrameWait, kFrameSize);
  ASSERT_EQ(up.size(), kFrameSize);
  EXPECT_EQ(up[7], 0x81);
  wheel(kBfoColumn, kBfoRow, -1);
  wheel(kBfoColumn, kBfoRow, -1);
  const std::vector<uint8_t> down = console_.line().read(kFrameWait, 2 * kFrameSize);
  ASSERT_EQ(down.size(), 2 * kFrameSize);
  EXPECT_EQ(down[7], 0x80);
  EXPECT_EQ(down[15], 0x7F);
}

INSTANTIATE_TEST_SUITE_P(Terminals, WheelTest,
                         ::testing::Values(WheelCase{"tmux-256color", false},
                                           WheelCase{"tmux-256color", true},
                                           WheelCase{"screen", false}, WheelCase{"screen", true},
                                           WheelCase{"xterm-256color", false}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) {
                           std::string name = info.param.term;
                           return name.substr(0, name.find('-')) +
                                  (info.param.classic ? "Classic" : "Sgr");
                         });

struct HelpCase {
  const char* lang;
  const char* wheelKey;  // the F1 list's name for the wheel
};

class WheelHelpTest : public ::testing::TestWithParam<HelpCase> {};

// Given the F1 list of the panel's keys, notches should scroll it down to the wheel's own
// entry, in the operator's language.
TEST_P(WheelHelpTest, TheWheelScrollsTheF1ListToItsOwnEntry) {
  Console console;
  PaneSetup pane;
  pane.lang = GetParam().lang;
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tmux.sendKeys({"F1"});
  ASSERT_TRUE(tmux.waitFor("KEYS")) << tmux.screenText();
  ASSERT_EQ(tmux.screenText().find(GetParam().wheelKey), std::string::npos)
      << "below the first page";
  bool shown = false;
  for (int notch = 0; notch < 12 && !shown; ++notch) {
    tmux.wheel(40, 12, -1);
    shown = tmux.waitFor(GetParam().wheelKey, std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(shown) << tmux.screenText();
  EXPECT_TRUE(console.line().read(kQuiet).empty());
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("KEYS")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, WheelHelpTest,
                         ::testing::Values(HelpCase{"C.UTF-8", "The mouse wheel"},
                                           HelpCase{"nl_NL.UTF-8", "Het muiswiel"}),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                           return std::string(info.param.lang[0] == 'n' ? "Dutch" : "English");
                         });

}  // namespace
}  // namespace e2e
