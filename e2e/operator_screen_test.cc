// SPDX-License-Identifier: GPL-3.0-or-later
// What the status line tells the operator, end to end: the receiver link with a
// missing device and a working one, where a scan stands, and the F1 list of keys,
// also during a scan, which goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr int kStatusRow = 24;
constexpr milliseconds kStepWait{5'000};

// The SGR sequences in force where `text` begins on the captured styled row: every
// escape sequence between the previous visible text and it.
std::string styleBefore(const std::string& styledRow, const std::string& text) {
  const size_t at = styledRow.find(text);
  if (at == std::string::npos) return "";
  size_t begin = at;
  // Back over blanks and escape sequences to the last visible character before them.
  while (begin > 0 && (styledRow[begin - 1] == ' ' || styledRow[begin - 1] == 'm' ||
                       styledRow[begin - 1] == ';' || styledRow[begin - 1] == '[' ||
                       styledRow[begin - 1] == '\x1b' ||
                       std::isdigit(static_cast<unsigned char>(styledRow[begin - 1])))) {
    --begin;
  }
  return styledRow.substr(begin, at - begin);
}

// A red background in any of the forms the terminal classes give it: the eight colours,
// the nearest of the 256 to the PC's red, or the PC's red itself.
bool redBackground(const std::string& style) {
  for (const char* red : {"41m", "48;5;124m", "48;2;170;0;0m"}) {
    if (style.find(red) != std::string::npos) return true;
  }
  return false;
}

std::string statusRow(const TmuxSession& tmux) {
  const std::vector<std::string> rows = tmux.screen();
  return rows.size() > kStatusRow ? rows[kStatusRow] : "";
}

TEST(OperatorScreenTest, StatusLineTellsAMissingDeviceInTheAttentionColour) {
  // Given COM1 on a device that does not exist, the status line should say so from the
  // start, in white on red, and still after a frame was asked for.
  Console console;
  TmuxSession& tmux = console.start({"--com1", "/dev/ttyNONE9"});
  ASSERT_TRUE(tmux.waitFor("COM1 /dev/ttyNONE9: no such device")) << tmux.screenText();
  EXPECT_NE(statusRow(tmux).find(" Alt-X Exit  F1 Help  COM1 /dev/ttyNONE9: no such device"),
            std::string::npos)
      << statusRow(tmux);
  const std::string style = styleBefore(tmux.styledScreen()[kStatusRow], "COM1");
  EXPECT_TRUE(redBackground(style)) << style;

  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tmux.typeText("7000");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("7.000.000")) << tmux.screenText();
  EXPECT_NE(statusRow(tmux).find("COM1 /dev/ttyNONE9: no such device"), std::string::npos);
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(OperatorScreenTest, StatusLineNamesAWorkingDeviceQuietly) {
  // Given COM1 on a working line, the status line should name the port and the device in
  // the status line's own colours while frames go out.
  Console console;
  TmuxSession& tmux = console.start();
  const std::string quiet = "COM1 " + console.line().slavePath();
  ASSERT_TRUE(tmux.waitFor(quiet)) << tmux.screenText();
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tmux.typeText("7000");
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(console.line().read(kStepWait, kFrameSize).size(), kFrameSize);
  EXPECT_NE(statusRow(tmux).find(quiet), std::string::npos) << statusRow(tmux);
  EXPECT_EQ(statusRow(tmux).find(": "), std::string::npos) << statusRow(tmux);
  const std::string style = styleBefore(tmux.styledScreen()[kStatusRow], "COM1");
  EXPECT_FALSE(redBackground(style)) << style;
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(OperatorScreenTest, StatusLineTellsAStalledLineUntilAFrameGoesOut) {
  // Given a line whose far end stopped reading, a frame that cannot go out should turn
  // the status line to "line stalled"; once the far end reads again and the frame went
  // out, the status line should be quiet again.
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  const size_t filler = console.line().fill();
  ASSERT_GT(filler, 0u);
  tmux.sendKeys({"PPage"});
  const std::string stalled = "COM1 " + console.line().slavePath() + ": line stalled";
  ASSERT_TRUE(tmux.waitFor(stalled)) << statusRow(tmux);
  EXPECT_TRUE(redBackground(styleBefore(tmux.styledScreen()[kStatusRow], "COM1")));

  EXPECT_EQ(console.line().read(kStepWait, filler + kFrameSize).size(), filler + kFrameSize);
  ASSERT_TRUE(tmux.waitForGone("line stalled")) << statusRow(tmux);
  EXPECT_NE(statusRow(tmux).find("COM1 " + console.line().slavePath()), std::string::npos);
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(OperatorScreenTest, StatusLineTurnsQuietWhenALatePluggedDeviceTakesAFrame) {
  // Given a device that appears after start-up, the status line should tell it missing,
  // then name it quietly once a frame reached it.
  Console console;
  const std::string late = console.dir().file("ttyLATE");
  TmuxSession& tmux = console.start({"--com1", late});
  ASSERT_TRUE(tmux.waitFor(": no such device")) << statusRow(tmux);
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  ASSERT_EQ(symlink(console.line().slavePath().c_str(), late.c_str()), 0);
  tmux.typeText("8000");
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(console.line().read(kStepWait, kFrameSize).size(), kFrameSize);
  ASSERT_TRUE(tmux.waitForGone(": no such device")) << statusRow(tmux);
  EXPECT_NE(statusRow(tmux).find("ttyLATE"), std::string::npos) << statusRow(tmux);
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(OperatorScreenTest, F1ListsTheFocusedWindowsKeysAndEscClosesIt) {
  // Given the database list focused, F1 should list its keys and say which button Enter
  // presses; Esc should close the list and leave the window as it was.
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("F1 Help")) << tmux.screenText();
  tmux.sendKeys({"F1"});
  ASSERT_TRUE(tmux.waitFor("KEYS")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor("Enter presses Add Receiver Freq.")) << tmux.screenText();
  // A page at a time, until the keys of every window come.
  bool everywhere = false;
  for (int page = 0; page < 4 && !everywhere; ++page) {
    tmux.sendKeys({"NPage"});
    everywhere = tmux.waitFor("Alt+X", std::chrono::seconds(2));
  }
  EXPECT_TRUE(everywhere) << "the list scrolls to the keys of every window\n" << tmux.screenText();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("KEYS")) << tmux.screenText();

  // In PRESET VALUES, Enter presses Cancel.
  tmux.sendKeys({"M-p"});
  ASSERT_TRUE(tmux.waitFor("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"F1"});
  ASSERT_TRUE(tmux.waitFor("Enter presses Cancel")) << tmux.screenText();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("Enter presses Cancel")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor("PRESET VALUES")) << "Esc closed the list, not the dialog";
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

struct HelpLanguageCase {
  const char* lang;
  const char* database;  // which button Enter presses in the list
  const char* presets;   // which button Enter presses in PRESET VALUES
};

class HelpLanguageTest : public ::testing::TestWithParam<HelpLanguageCase> {};

TEST_P(HelpLanguageTest, F1SpeaksTheOperatorsLanguage) {
  Console console;
  PaneSetup pane;
  pane.lang = GetParam().lang;
  TmuxSession& tmux = console.start({}, pane);
  ASSERT_TRUE(tmux.waitFor("F1 Help")) << tmux.screenText();
  tmux.sendKeys({"F1"});
  ASSERT_TRUE(tmux.waitFor(GetParam().database)) << tmux.screenText();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("KEYS")) << tmux.screenText();
  tmux.sendKeys({"M-p"});
  ASSERT_TRUE(tmux.waitFor("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"F1"});
  ASSERT_TRUE(tmux.waitFor(GetParam().presets)) << tmux.screenText();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("KEYS")) << tmux.screenText();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitForGone("PRESET VALUES")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HelpLanguageTest,
    ::testing::Values(HelpLanguageCase{"C.UTF-8", "Enter presses Add Receiver Freq., the default",
                                       "Enter presses Cancel, the default button"},
                      HelpLanguageCase{"nl_NL.UTF-8", "Enter drukt Add Receiver Freq. in, de",
                                       "Enter drukt Cancel in, de standaardknop"}));

class ScanStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<pr2250::fixtures::Bytes> records;
    for (const auto& [hertz, mode] : std::vector<std::pair<int32_t, const char*>>{
             {3'000'000, "AM"}, {4'000'000, "USB"}, {5'000'000, "AM"}, {6'000'000, "AM"}}) {
      records.push_back(pr2250::fixtures::Record(hertz, mode));
    }
    console_.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(records));
    tmux_ = &console_.start();
    ASSERT_TRUE(tmux_->waitFor("3.000.000  AM")) << tmux_->screenText();
    tmux_->sendKeys({"M-s"});
    ASSERT_TRUE(tmux_->waitFor("SCAN SELECTION")) << tmux_->screenText();
    tmux_->sendKeys({"Down", "Enter", "M-s"});  // mark AM and start
    ASSERT_TRUE(tmux_->waitForGone("SCAN SELECTION")) << tmux_->screenText();
  }
  int32_t nextHertz() {
    const std::vector<uint8_t> bytes = console_.line().read(kStepWait, kFrameSize);
    return bytes.size() == kFrameSize ? frameHertz(bytes.data()) : -1;
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(ScanStatusTest, StatusLineShowsWhereTheScanStandsAndPaused) {
  // Given a scan over the three AM entries, the status line should show the entry held
  // with its place, frequency and mode and the keys, then "SCAN paused" after Space.
  EXPECT_EQ(nextHertz(), 3'000'000);
  ASSERT_TRUE(tmux_->waitFor("SCAN 1/3 3.000.000 AM  Space=pause Esc=stop")) << statusRow(*tmux_);
  EXPECT_EQ(nextHertz(), 5'000'000);
  ASSERT_TRUE(tmux_->waitFor("SCAN 2/3 5.000.000 AM")) << statusRow(*tmux_);
  tmux_->sendKeys({"Space"});
  ASSERT_TRUE(tmux_->waitFor("SCAN paused 2/3 5.000.000 AM  Space=resume ")) << statusRow(*tmux_);
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("SCAN ")) << statusRow(*tmux_);
  EXPECT_NE(statusRow(*tmux_).find("COM1 "), std::string::npos) << statusRow(*tmux_);
  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
}

TEST_F(ScanStatusTest, F1DuringAScanListsTheScansKeysAndTheScanGoesOn) {
  // Given a running scan, F1 should list the scan's keys while the steps go on; Esc should
  // close the list and leave the scan running, and a second Esc end the scan.
  EXPECT_EQ(nextHertz(), 3'000'000);
  tmux_->sendKeys({"F1"});
  ASSERT_TRUE(tmux_->waitFor("A running scan")) << tmux_->screenText();
  EXPECT_TRUE(tmux_->waitFor("While scanning: reverse the direction.")) << tmux_->screenText();
  EXPECT_EQ(nextHertz(), 5'000'000) << "the scan goes on under the list";
  EXPECT_EQ(nextHertz(), 6'000'000);
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("A running scan")) << tmux_->screenText();
  EXPECT_EQ(nextHertz(), 3'000'000) << "Esc closed the list, not the scan";
  EXPECT_TRUE(tmux_->waitFor("SCAN ")) << statusRow(*tmux_);
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("SCAN ")) << statusRow(*tmux_);
  EXPECT_TRUE(console_.line().read(milliseconds(2'500)).empty()) << "the scan ended";
  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
