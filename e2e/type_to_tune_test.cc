// SPDX-License-Identifier: GPL-3.0-or-later
// Typing a frequency while the FREQUENCY DATABASE window has the focus, as an operator does
// at start: the control panel takes the digits and Enter sends them, in either language.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

using Bytes = std::vector<uint8_t>;

class TypeToTuneTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TypeToTuneTest, DigitsTypedAtStartTuneThroughThePanel) {
  // Given the start-up screen, with the database list focused, 14235 Enter should send
  // 14,235,000 Hz and open no DATABASE ENTRY dialog; the panel then has the focus.
  Console console;
  PaneSetup pane;
  pane.lang = GetParam();
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.typeText("14235");
  ASSERT_TRUE(tmux.waitFor("14.235.000")) << tmux.screenText();
  EXPECT_TRUE(console.line().read(kQuiet).empty()) << "a frame went out before Enter";
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(console.line().read(kFrameWait, kFrameSize),
            (Bytes{0xBF, 0x00, 0x35, 0x42, 0xB1, 0x08, 0x00, 0x80}));
  EXPECT_TRUE(console.line().read(kQuiet).empty());
  EXPECT_EQ(tmux.screenText().find("DATABASE ENTRY"), std::string::npos) << tmux.screenText();
  // The panel has the focus now: Ins tunes 500 Hz up.
  tmux.sendKeys({"IC"});
  EXPECT_TRUE(tmux.waitFor("14.235.500")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, TypeToTuneTest, ::testing::Values("C.UTF-8", "nl_NL.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).starts_with("nl") ? "Dutch" : "English";
                         });

TEST(TypeToTuneHelpTest, F1InTheDatabaseWindowSaysSo) {
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"F1"});
  EXPECT_TRUE(tmux.waitFor("Type a frequency in kilohertz: the RECEIVER CONTROL"))
      << tmux.screenText();
  tmux.sendKeys({"Escape"});
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
