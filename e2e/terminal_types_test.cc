// SPDX-License-Identifier: GPL-3.0-or-later
// The console under the terminal types a user may have: the keypad, the cursor, and
// terminals that cannot show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

// Runs the console in tmux panes that differ in terminal type, size and locale, and judges it by
// the captured screen, the exit status and the bytes on the serial line. The parameterised fixture
// focuses the panel before a test body and leaves with Alt+X after it, so the body that opens a
// dialog closes it again. The other suite starts a console inside each test, because each needs a
// different pane and one expects the start to be refused.
class TerminalTypeTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    PaneSetup pane;
    pane.term = GetParam();
    // Set before the first assertion: gtest runs TearDown even when SetUp fails there, and
    // TearDown uses this pointer.
    tmux_ = &console_.start({}, pane);
    ASSERT_TRUE(focusThePanel(*tmux_)) << tmux_->screenText();
  }
  void TearDown() override {
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_P(TerminalTypeTest, KeypadTypesDigitsPointAndEnter) {
  // The keys spell 14235.67 in kHz, which the panel shows in Hz as 14.235.670.
  tmux_->sendKeys({"KP1", "KP4", "KP2", "KP3", "KP5", "KP.", "KP6", "KP7", "KPEnter"});
  EXPECT_TRUE(tmux_->waitFor("14.235.670")) << tmux_->screenText();
  EXPECT_EQ(console_.line().read(std::chrono::seconds(10), 8).size(), 8u) << "Enter sent a frame";
}

TEST_P(TerminalTypeTest, KeypadDigitsTypeIntoThePresetsAndTheCursorShows) {
  tmux_->sendKeys({"M-p"});
  ASSERT_TRUE(tmux_->waitFor("PRESET VALUES")) << tmux_->screenText();
  // The address line is focused with its text selected: the digits replace it.
  tmux_->sendKeys({"KP1", "KP7"});
  // The blank after 17 matters: digits put in front of the old address, as in 1763, would not
  // match.
  ASSERT_TRUE(tmux_->waitFor("Receiver address      17 ")) << tmux_->screenText();
  EXPECT_NE(tmux_->screenText().find("PRESET VALUES"), std::string::npos) << "the dialog ended";
  EXPECT_EQ(tmux_->paneFormat("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux_->paneFormat("#{cursor_y}"), "5");
  EXPECT_EQ(tmux_->paneFormat("#{cursor_x}"), "50");
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("PRESET VALUES")) << tmux_->screenText();
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest,
                         ::testing::Values("tmux-256color", "screen", "xterm-256color"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // gtest allows no hyphen in a test name, so tmux-256color becomes tmux;
                           // screen has none and stays whole. Two types with the same part before
                           // the hyphen would clash.
                           return name.substr(0, name.find('-'));
                         });

TEST(UnsuitableTerminalTest, TerminalThatCannotPlaceTheCursorIsRefused) {
  Console console;
  PaneSetup pane;
  pane.term = "dumb";
  TmuxSession& tmux = console.start({}, pane);
  EXPECT_EQ(tmux.waitForExit(), 1);
  // The text can still be read after the exit because the pane's shell sleeps on.
  EXPECT_TRUE(tmux.waitFor("dumb cannot place the cursor")) << tmux.screenText();
}

TEST(UnsuitableTerminalTest, SmallTerminalSaysWhatItNeedsAndTakesNoKeysUntilItGrows) {
  Console console;
  PaneSetup pane;
  pane.width = 60;
  pane.height = 20;
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("Needs a terminal of 80 x 25, this is 60 x 20")) << tmux.screenText();
  tmux.resize(80, 25);
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tmux.resize(70, 25);
  ASSERT_TRUE(tmux.waitFor("this is 70 x 25")) << tmux.screenText();
  tmux.sendKeys({"PPage", "PPage", "Up"});
  EXPECT_TRUE(console.line().read(std::chrono::milliseconds(300)).empty()) << "a key tuned";
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  // Silence at full size shows that the keys pressed in the small window were not kept and played
  // later.
  EXPECT_TRUE(console.line().read(std::chrono::milliseconds(300)).empty());
  tmux.sendKeys({"PPage"});
  EXPECT_EQ(console.line().read(std::chrono::seconds(10), 8).size(), 8u)
      << "the panel has the keys";
  tmux.resize(70, 25);
  ASSERT_TRUE(tmux.waitFor("this is 70 x 25")) << tmux.screenText();
  // Alt+X has to work even at a size where tuning keys do nothing.
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(UnsuitableTerminalTest, PlainAsciiLocaleShowsMarksNotQuestionMarks) {
  Console console;
  PaneSetup pane;
  pane.lang = "C";
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  tmux.sendKeys({"M-p"});
  ASSERT_TRUE(tmux.waitFor("(*) COM1")) << tmux.screenText();
  // A character the locale lacks often turns into a question mark, so none may appear anywhere on
  // the screen.
  EXPECT_EQ(tmux.screenText().find('?'), std::string::npos) << tmux.screenText();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("PRESET VALUES"));
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(UnsuitableTerminalTest, TerminalWithoutColoursRunsAndLeaves) {
  Console console;
  PaneSetup pane;
  pane.term = "vt100";
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
