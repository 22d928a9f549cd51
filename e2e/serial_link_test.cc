// The receiver link end to end: the COM port through the presets dialog, with
// pseudo-terminals standing in for the serial lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

constexpr milliseconds kFrameWait{10'000};
constexpr milliseconds kQuiet{300};
constexpr size_t kFrameSize = 8;

// The panel's default setting (FSK, 1.2 kHz, medium AGC, BFO 128) at 7 and 8 MHz.
const Bytes kFrameAt7MHz{0xBF, 0x00, 0x00, 0x70, 0xB0, 0x08, 0x00, 0x80};
const Bytes kFrameAt8MHz{0xBF, 0x00, 0x00, 0x80, 0xB0, 0x08, 0x00, 0x80};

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
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"F6"});  // from the database list to the panel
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
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"F6"});  // from the database list to the panel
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
