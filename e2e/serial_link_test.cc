// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver link end to end: the COM port through the presets dialog, a line that
// stalls, a device plugged in late, the exit line about the link and the console's own
// terminal refused, with pseudo-terminals standing in for the serial lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

// The panel's default setting (FSK, 1.2 kHz, medium AGC, BFO 128) at 7 and 8 MHz.
const Bytes kFrameAt7MHz{0xBF, 0x00, 0x00, 0x70, 0xB0, 0x08, 0x00, 0x80};
const Bytes kFrameAt8MHz{0xBF, 0x00, 0x00, 0x80, 0xB0, 0x08, 0x00, 0x80};
const Bytes kFrameAt10MHz{0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80};

// Types a frequency in kilohertz on the panel and ends it with Enter.
void tuneTo(TmuxSession& tmux, const std::string& kilohertz) {
  tmux.typeText(kilohertz);
  tmux.sendKeys({"Enter"});
}

// Opens PRESET VALUES, moves the port `downs` buttons on, and confirms with Alt+O.
void confirmPresets(TmuxSession& tmux, int downs) {
  tmux.sendKeys({"M-p"});
  ASSERT_TRUE(tmux.waitFor("PRESET VALUES")) << tmux.screenText();
  if (downs > 0) {
    tmux.sendKeys({"Tab", "Tab", "Tab", "Tab"});
    for (int i = 0; i < downs; ++i) tmux.sendKeys({"Down"});
  }
  tmux.sendKeys({"M-o"});
  ASSERT_TRUE(tmux.waitForGone("PRESET VALUES")) << tmux.screenText();
}

TEST(SerialLinkTest, PresetsConfirmedWithTheSamePortKeepTheLink) {
  // Given frames going out on COM1, OK in the presets without a change should leave the
  // next frame on the same line, and the exit should report nothing.
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tuneTo(tmux, "7000");
  EXPECT_EQ(console.line().read(kFrameWait, kFrameSize), kFrameAt7MHz);

  ASSERT_NO_FATAL_FAILURE(confirmPresets(tmux, 0));
  tuneTo(tmux, "8000");
  EXPECT_EQ(console.line().read(kFrameWait, kFrameSize), kFrameAt8MHz);

  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.screenText().find("receiver link"), std::string::npos) << tmux.screenText();
}

TEST(SerialLinkTest, PresetsConfirmedWithAnotherPortMoveTheLink) {
  // Given frames going out on COM1, choosing COM2 should send the next frame on COM2's
  // line and nothing more on COM1's.
  Console console;
  PseudoTerminal com2;
  TmuxSession& tmux = console.start({"--com2", com2.slavePath()});
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tuneTo(tmux, "7000");
  EXPECT_EQ(console.line().read(kFrameWait, kFrameSize), kFrameAt7MHz);

  ASSERT_NO_FATAL_FAILURE(confirmPresets(tmux, 1));
  tuneTo(tmux, "8000");
  EXPECT_EQ(com2.read(kFrameWait, kFrameSize), kFrameAt8MHz);
  EXPECT_TRUE(console.line().read(kQuiet).empty());

  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.screenText().find("receiver link"), std::string::npos) << tmux.screenText();
}

TEST(SerialLinkTest, KeysAnswerWhileTheLineStalls) {
  // Given a line whose far end stopped reading, twenty PgUp keys should move the
  // readout at once; once the far end reads again only the newest setting should
  // follow, and the exit should count the nineteen frames it replaced.
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  const size_t filler = console.line().fill();
  ASSERT_GT(filler, 0u);

  tmux.sendKeys(std::vector<std::string>(20, "PPage"));
  // Holding each frame for a second, as a blocking write would, takes twenty seconds.
  EXPECT_TRUE(tmux.waitFor("10.000.200", std::chrono::seconds(5))) << tmux.screenText();

  const Bytes drained = console.line().read(kFrameWait, filler + kFrameSize);
  ASSERT_EQ(drained.size(), filler + kFrameSize);
  EXPECT_EQ(Bytes(drained.end() - kFrameSize, drained.end()),
            (Bytes{0xBF, 0x20, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80}));
  EXPECT_TRUE(console.line().read(kQuiet).empty());

  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  const std::string expected = "pr2250rc: receiver link: " + console.line().slavePath() +
                               ": 19 of 20 frames not sent (line stalled)";
  EXPECT_NE(tmux.joinedText().find(expected), std::string::npos) << tmux.joinedText();
}

TEST(SerialLinkTest, MissingDeviceWithoutFramesLeavesNoExitLine) {
  // Given a COM port whose device does not exist, a run that sends nothing should end
  // without a word about the link.
  Console console;
  TmuxSession& tmux = console.start({"--com1", console.dir().file("ttyABSENT")});
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.joinedText().find("receiver link"), std::string::npos) << tmux.joinedText();
}

struct PlugInCase {
  const char* name;
  bool frameBeforePlugIn;
  const char* exitLine;  // after the device path; empty: no line
};

void PrintTo(const PlugInCase& c, std::ostream* out) { *out << c.name; }

class LatePlugInTest : public ::testing::TestWithParam<PlugInCase> {};

TEST_P(LatePlugInTest, GetsTheSettingUnaskedAndCountsOnlyTheFramesLostBefore) {
  // Given a device that appears only after start-up (a link made to the line), it should
  // get the setting the screen shows without a key, within a few seconds, and the next
  // frame too; the exit count only a frame sent before it appeared.
  Console console;
  const std::string late = console.dir().file("ttyLATE");
  TmuxSession& tmux = console.start({"--com1", late});
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  if (GetParam().frameBeforePlugIn) {
    tuneTo(tmux, "7000");
    ASSERT_TRUE(tmux.waitFor(" 7.000.000")) << tmux.screenText();
  }
  ASSERT_TRUE(tmux.waitFor("no such device")) << tmux.screenText();
  ASSERT_EQ(symlink(console.line().slavePath().c_str(), late.c_str()), 0);
  EXPECT_EQ(console.line().read(kFrameWait, kFrameSize),
            GetParam().frameBeforePlugIn ? kFrameAt7MHz : kFrameAt10MHz)
      << "the shown setting, sent once the device opened";
  EXPECT_TRUE(console.line().read(kQuiet).empty()) << "once";
  EXPECT_TRUE(tmux.waitForGone("no such device")) << tmux.screenText();
  tuneTo(tmux, "8000");
  EXPECT_EQ(console.line().read(kFrameWait, kFrameSize), kFrameAt8MHz);

  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  const std::string text = tmux.joinedText();
  if (*GetParam().exitLine == '\0') {
    EXPECT_EQ(text.find("receiver link"), std::string::npos) << text;
  } else {
    const std::string expected = "pr2250rc: receiver link: " + late + GetParam().exitLine;
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Link, LatePlugInTest,
    ::testing::Values(PlugInCase{"BeforeTheFirstFrame", false, ""},
                      PlugInCase{"AfterAFrameWasLost", true,
                                 ": 1 of 3 frames not sent (No such file or directory)"}),
    [](const ::testing::TestParamInfo<PlugInCase>& info) { return info.param.name; });

struct OwnTerminalCase {
  const char* name;
  std::vector<std::string> args;
  const char* line;
};

void PrintTo(const OwnTerminalCase& c, std::ostream* out) { *out << c.name; }

class OwnTerminalTest : public ::testing::TestWithParam<OwnTerminalCase> {};

TEST_P(OwnTerminalTest, IsRefusedWithOneLineAtStart) {
  // Given the pane's own terminal as a COM port, the console should not start: one line
  // on the terminal, status 1, and the data files untouched.
  Console console;
  TmuxSession& tmux = console.start(GetParam().args);
  EXPECT_EQ(tmux.waitForExit(), 1);
  const std::string screen = tmux.screenText();
  EXPECT_NE(screen.find(GetParam().line), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Alt-X Exit"), std::string::npos) << screen;
  EXPECT_FALSE(console.dir().exists("FREQLIST.NDX"));
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, OwnTerminalTest,
    ::testing::Values(
        // COM1 is the port the presets select.
        OwnTerminalCase{"SelectedPortOnStandardOutput",
                        {"--com1", "/dev/stdout"},
                        "pr2250rc: COM1 is /dev/stdout, this console's own terminal; use --com1 "
                        "PATH"},
        OwnTerminalCase{
            "OtherPortOnTheControllingTerminal",
            {"--com3", "/dev/tty"},
            "pr2250rc: COM3 is /dev/tty, this console's own terminal; use --com3 PATH"}),
    [](const ::testing::TestParamInfo<OwnTerminalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
