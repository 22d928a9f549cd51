// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the real console: the fatal path, a normal run, the
// presets and the serial line's settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include "e2e/console.h"

namespace e2e {
namespace {

const std::vector<unsigned char> kDefaultPresets = {0x3F, 0x00, 0x00, 0x00, 0xD6, 0x06,
                                                    0x00, 0x00, 0x20, 0x03, 0x00, 0x00,
                                                    0xB0, 0x04, 0x00, 0x00, 0x02, 0x00};

class FatalStartTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FatalStartTest, MissingPresetsGiveTheFatalBoxThenTheConsoleLineAndDefaults) {
  // Given no Plessey.SYS, should show the box, print the line, exit 1 (the console did not
  // start), and write the defaults; the box and the line are the same in every language.
  Console console;
  std::remove(console.dir().file("Plessey.SYS").c_str());
  PaneSetup pane;
  pane.lang = GetParam();
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("Vital file missing.")) << tmux.screenText();
  EXPECT_NE(tmux.screenText().find("Fatal Error"), std::string::npos);
  tmux.sendKeys({"Enter"});
  // capture-pane drops the trailing blank of the line.
  ASSERT_TRUE(tmux.waitFor("Cannot run the program  -- vital file missing --"))
      << tmux.screenText();
  EXPECT_EQ(tmux.waitForExit(), 1);
  EXPECT_EQ(console.dir().read("Plessey.SYS"), kDefaultPresets);
}

INSTANTIATE_TEST_SUITE_P(Languages, FatalStartTest, ::testing::Values("C.UTF-8", "nl_NL.UTF-8"));

TEST(StartupTest, NormalStartShowsTheScreenAndAltXLeaves) {
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  EXPECT_NE(tmux.screenText().find("Presets"), std::string::npos);
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
}

TEST(StartupTest, ClickOnExitLeaves) {
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit"));
  tmux.click(3, 24);
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(StartupTest, PresetsDialogChangesPortAndAddressForTheNextStart) {
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit"));
  tmux.sendKeys({"M-p"});
  ASSERT_TRUE(tmux.waitFor("PRESET VALUES")) << tmux.screenText();
  // The address line is focused with its text selected: typing replaces it.
  tmux.typeText("12");
  // Tab to the radio buttons, Down to COM2, then OK by its hot letter.
  tmux.sendKeys({"Tab", "Tab", "Tab", "Tab", "Down"});
  tmux.sendKeys({"M-o"});
  ASSERT_TRUE(tmux.waitForGone("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  ASSERT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(12, 1));

  TmuxSession& again = console.start();
  ASSERT_TRUE(again.waitFor("Alt-X Exit"));
  again.sendKeys({"M-p"});
  ASSERT_TRUE(again.waitFor("PRESET VALUES"));
  const std::string screen = again.screenText();
  EXPECT_NE(screen.find("12"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(\xE2\x80\xA2) COM2"), std::string::npos) << screen;
  again.sendKeys({"Escape"});
  again.sendKeys({"M-x"});
  EXPECT_EQ(again.waitForExit(), 0);
}

struct EmptyAddressCase {
  const char* lang;
  const char* message;
};

class EmptyAddressTest : public ::testing::TestWithParam<EmptyAddressCase> {};

TEST_P(EmptyAddressTest, IsRefusedWithTheRangeMessageAndTheDialogStays) {
  // Given the address emptied, OK should show the range message and keep the dialog; the
  // address typed after it is what the next start finds.
  Console console;
  PaneSetup pane;
  pane.lang = GetParam().lang;
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("Alt-X")) << tmux.screenText();
  tmux.sendKeys({"M-p"});
  ASSERT_TRUE(tmux.waitFor("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"DC", "M-o"});  // the selected text goes, then OK
  ASSERT_TRUE(tmux.waitFor(GetParam().message)) << tmux.screenText();
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForGone(GetParam().message)) << tmux.screenText();
  EXPECT_NE(tmux.screenText().find("PRESET VALUES"), std::string::npos) << tmux.screenText();
  tmux.typeText("9");
  tmux.sendKeys({"M-o"});
  ASSERT_TRUE(tmux.waitForGone("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  ASSERT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(9, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, EmptyAddressTest,
    ::testing::Values(EmptyAddressCase{"C.UTF-8", "The number must be between    0 and   63."},
                      EmptyAddressCase{"nl_NL.UTF-8", "Getal moet tussen    0 en   63 liggen."}));

TEST(StartupTest, SerialLineIsSetTo4800OddParityTwoStopBitsRaw) {
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit"));
  const termios t = console.line().settings();
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(StartupTest, SigtermAndSighupRunTheNormalShutdownWithoutQuestions) {
  // Given a running console with the presets dialog open, a signal should end it
  // with status 0 and the index and presets written, as Alt+X would.
  for (const int signal : {SIGTERM, SIGHUP}) {
    Console console;
    TmuxSession& tmux = console.start();
    ASSERT_TRUE(tmux.waitFor("Alt-X Exit"));
    ASSERT_FALSE(console.dir().exists("FREQLIST.NDX")) << "the index lives in memory while running";
    tmux.sendKeys({"M-p"});
    ASSERT_TRUE(tmux.waitFor("PRESET VALUES"));
    ASSERT_EQ(kill(tmux.programPid(), signal), 0);
    EXPECT_EQ(tmux.waitForExit(), 0) << "signal " << signal;
    EXPECT_TRUE(console.dir().exists("FREQLIST.NDX"));
    EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
  }
}

}  // namespace
}  // namespace e2e
