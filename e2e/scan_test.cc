// SPDX-License-Identifier: GPL-3.0-or-later
// Scanning end to end: modes marked in the SCAN SELECTION dialog, the receiver stepped
// through the flagged entries once a second as frames on the pseudo-terminal COM port,
// pause, resume, reverse and stop by key, and the flags kept in FREQLIST.NDX.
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

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kStepWait{5'000};
constexpr milliseconds kPauseCheck{2'500};  // more than two dwell periods
constexpr size_t kIndexHeader = 10;         // type, item size, count, limit, delta
constexpr size_t kEntrySize = 31;
constexpr size_t kScanMarkOffset = 29;

// Entries in frequency order; AM is the second mode of the shipped catalogue.
struct Entry {
  int32_t hertz;
  const char* mode;
};
const Entry kEntries[] = {
    {3'000'000, "AM"}, {4'000'000, "USB"}, {5'000'000, "AM"}, {6'000'000, "AM"}, {7'100'000, "CW"}};

struct TimedFrame {
  int32_t hertz = -1;
  Clock::time_point at;
};

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<pr2250::fixtures::Bytes> records;
    for (const Entry& e : kEntries) records.push_back(pr2250::fixtures::Record(e.hertz, e.mode));
    console_.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(records));
    tmux_ = &console_.start();
    ASSERT_TRUE(tmux_->waitFor("FREQUENCY DATABASE")) << tmux_->screenText();
    ASSERT_TRUE(tmux_->waitFor("3.000.000  AM")) << tmux_->screenText();
  }

  // The next frame off the line, with the time it arrived; hertz -1 when none came.
  TimedFrame nextFrame(milliseconds limit = kStepWait) {
    const std::vector<uint8_t> bytes = console_.line().read(limit, kFrameSize);
    TimedFrame f;
    f.at = Clock::now();
    if (bytes.size() == kFrameSize) f.hertz = frameHertz(bytes.data());
    EXPECT_EQ(bytes.size() % kFrameSize, 0u);
    return f;
  }
  std::vector<int32_t> nextHertz(int n) {
    std::vector<int32_t> hertz;
    for (int i = 0; i < n; ++i) hertz.push_back(nextFrame().hertz);
    return hertz;
  }
  void openScanSelection() {
    tmux_->sendKeys({"M-s"});
    ASSERT_TRUE(tmux_->waitFor("SCAN SELECTION")) << tmux_->screenText();
  }
  std::vector<uint16_t> savedScanMarks() {
    const std::vector<uint8_t> ndx = console_.dir().read("FREQLIST.NDX");
    std::vector<uint16_t> marks;
    for (size_t at = kIndexHeader; at + kEntrySize <= ndx.size(); at += kEntrySize) {
      marks.push_back(
          static_cast<uint16_t>(ndx[at + kScanMarkOffset] | ndx[at + kScanMarkOffset + 1] << 8));
    }
    return marks;
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(ScanTest, StepsOncePerSecondPausesResumesReversesStopsAndKeepsTheFlags) {
  openScanSelection();
  tmux_->sendKeys({"Down", "Enter"});  // mark AM
  tmux_->sendKeys({"M-s"});            // start; the dwell time stays 1 s
  ASSERT_TRUE(tmux_->waitForGone("SCAN SELECTION")) << tmux_->screenText();

  // Forward from the first entry, over the AM entries only, one a second.
  std::vector<TimedFrame> run;
  for (int i = 0; i < 4; ++i) run.push_back(nextFrame());
  const std::vector<int32_t> expected = {3'000'000, 5'000'000, 6'000'000, 3'000'000};
  for (size_t i = 0; i < run.size(); ++i) {
    EXPECT_EQ(run[i].hertz, expected[i]) << "frame " << i;
    if (i < 2) continue;  // the first step comes at once, not on a second boundary
    const auto gap = std::chrono::duration_cast<milliseconds>(run[i].at - run[i - 1].at);
    EXPECT_GE(gap.count(), 700) << "frame " << i;
    EXPECT_LE(gap.count(), 1300) << "frame " << i;
  }

  // Space pauses, a second before the next tick: the dialog is back and nothing goes out.
  tmux_->sendKeys({"Space"});
  ASSERT_TRUE(tmux_->waitFor("SCAN SELECTION")) << tmux_->screenText();
  EXPECT_TRUE(console_.line().read(kPauseCheck).empty()) << "a frame went out while paused";

  // Space resumes where it stopped, forward: one step at once, the next as the second
  // begins. Up then reverses, from the position after 6 MHz (the unmarked CW entry).
  tmux_->sendKeys({"Space"});
  ASSERT_TRUE(tmux_->waitForGone("SCAN SELECTION")) << tmux_->screenText();
  EXPECT_EQ(nextHertz(2), std::vector<int32_t>({5'000'000, 6'000'000}));
  tmux_->sendKeys({"Up"});
  EXPECT_EQ(nextHertz(3), std::vector<int32_t>({6'000'000, 5'000'000, 3'000'000}));

  // Esc ends the scan without showing the dialog; the last entry stays tuned.
  tmux_->sendKeys({"Escape"});
  EXPECT_TRUE(console_.line().read(kPauseCheck).empty()) << "a frame went out after Esc";
  EXPECT_FALSE(tmux_->waitFor("SCAN SELECTION", milliseconds(300))) << tmux_->screenText();

  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
  EXPECT_EQ(savedScanMarks(), std::vector<uint16_t>({1, 0, 1, 1, 0}));

  // The next run reads the flags with the index and writes them back unchanged.
  tmux_ = &console_.start();
  ASSERT_TRUE(tmux_->waitFor("FREQUENCY DATABASE")) << tmux_->screenText();
  EXPECT_FALSE(console_.dir().exists("FREQLIST.NDX")) << "the index is read and removed";
  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
  EXPECT_EQ(savedScanMarks(), std::vector<uint16_t>({1, 0, 1, 1, 0}));
}

TEST_F(ScanTest, AStartWithNothingMarkedSaysSoAndSendsNothing) {
  openScanSelection();
  tmux_->sendKeys({"M-s"});
  ASSERT_TRUE(tmux_->waitFor("No frequencies complying")) << tmux_->screenText();
  tmux_->sendKeys({"Enter"});
  ASSERT_TRUE(tmux_->waitForGone("No frequencies complying")) << tmux_->screenText();
  EXPECT_TRUE(console_.line().read(milliseconds(1500)).empty());
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("SCAN SELECTION")) << tmux_->screenText();
  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
  EXPECT_EQ(savedScanMarks(), std::vector<uint16_t>({0, 0, 0, 0, 0}));
}

TEST(ScanSelectionTest, ATypedLetterFindsAModeWhoseMarkShowsAndOnlyItsEntriesAreScanned) {
  Console console;
  console.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat({
                                          pr2250::fixtures::Record(3'000'000, "AM"),
                                          pr2250::fixtures::Record(4'000'000, "RTTY"),
                                          pr2250::fixtures::Record(5'000'000, "RTTY-50"),
                                          pr2250::fixtures::Record(6'000'000, "RTTY"),
                                      }));
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("6.000.000  RTTY")) << tmux.screenText();
  tmux.sendKeys({"M-s"});
  ASSERT_TRUE(tmux.waitFor("SCAN SELECTION")) << tmux.screenText();
  // R moves to RTTY, the first mode beginning with it; Enter marks it with a check mark.
  tmux.typeText("R");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("\u221ARTTY ")) << tmux.screenText();
  EXPECT_EQ(tmux.screenText().find("\u221AAM"), std::string::npos);
  tmux.sendKeys({"M-s"});
  ASSERT_TRUE(tmux.waitForGone("SCAN SELECTION")) << tmux.screenText();
  std::vector<int32_t> hertz;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> bytes = console.line().read(kStepWait, kFrameSize);
    hertz.push_back(bytes.size() == kFrameSize ? frameHertz(bytes.data()) : -1);
  }
  EXPECT_EQ(hertz, std::vector<int32_t>({4'000'000, 6'000'000, 4'000'000}));
  tmux.sendKeys({"Escape"});
  EXPECT_TRUE(console.line().read(kPauseCheck).empty()) << "a frame went out after Esc";
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
