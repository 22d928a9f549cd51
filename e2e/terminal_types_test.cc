// The console under the terminal types a user may have: the keypad, the cursor, and
// terminals that cannot show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

class TerminalTypeTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    PaneSetup pane;
    pane.term = GetParam();
    tmux_ = &console_.start({}, pane);
    ASSERT_TRUE(tmux_->waitFor("10.000.000")) << tmux_->screenText();
  }
  void TearDown() override {
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_P(TerminalTypeTest, KeypadTypesDigitsPointAndEnter) {
  tmux_->sendKeys({"KP1", "KP4", "KP2", "KP3", "KP5", "KP.", "KP6", "KP7", "KPEnter"});
  EXPECT_TRUE(tmux_->waitFor("14.235.670")) << tmux_->screenText();
  EXPECT_EQ(console_.line().read(std::chrono::seconds(10), 8).size(), 8u) << "Enter sent a frame";
}

TEST_P(TerminalTypeTest, KeypadDigitsTypeIntoThePresetsAndTheCursorShows) {
  tmux_->sendKeys({"M-p"});
  ASSERT_TRUE(tmux_->waitFor("PRESET VALUES")) << tmux_->screenText();
  // The address line is focused with its text selected: the digits replace it.
  tmux_->sendKeys({"KP1", "KP7"});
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
                           return name.substr(0, name.find('-'));
                         });

}  // namespace
}  // namespace e2e
