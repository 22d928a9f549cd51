// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency database dialog end to end: the list beside the control panel on a data
// directory written here, tuning from the list, and the list following the panel.
#include <gtest/gtest.h>

#include <algorithm>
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
using Bytes = std::vector<uint8_t>;

constexpr int kEntries = 12;
// The list's first text cell on the screen: dialog column 2 plus the list's indent,
// dialog row 3 under the menu bar.
constexpr int kListColumn = 3;
constexpr int kListRow = 4;

// Entry k (in frequency order) is at 2 MHz + k MHz.
int32_t hertzOf(int k) { return 2'000'000 + 1'000'000 * k; }
std::string modeOf(int k) {
  static const char* const kModes[] = {"USB", "RTTY", "FAX"};
  return kModes[k % 3];
}

// LISTFREQ.HRD with the entries stored out of frequency order: record r holds entry 5r mod 12.
Bytes recordFile() {
  std::vector<pr2250::fixtures::Bytes> records;
  for (int r = 0; r < kEntries; ++r) {
    const int k = 5 * r % kEntries;
    records.push_back(pr2250::fixtures::Record(hertzOf(k), modeOf(k)));
  }
  return pr2250::fixtures::Concat(records);
}

// The frame of a stored setting (the fixture's: AM, 0.1 kHz filter, short AGC, BFO 0x80)
// at `hertz` for address 63, from the frame layout: BCD digits of 10 Hz upwards.
Bytes storedSettingFrame(int32_t hertz) {
  int digits[8];
  int32_t rest = hertz / 10;
  for (int& d : digits) {
    d = rest % 10;
    rest /= 10;
  }
  const auto pair = [&](int low) {
    return static_cast<uint8_t>(digits[low] | digits[low + 1] << 4);
  };
  const uint8_t filterShortAgc = 0b011 << 5 | 0b101 << 2;
  return {0xBF, pair(0), pair(2), pair(4), static_cast<uint8_t>(filterShortAgc | digits[6]),
          0x06, 0x00,    0x80};
}

std::string listLine(const TmuxSession& tmux, int line) {
  const std::vector<std::string> rows = tmux.screen();
  return rows.size() > static_cast<size_t>(kListRow + line)
             ? cellText(rows[static_cast<size_t>(kListRow + line)], kListColumn, 16)
             : "";
}

std::string expectedLine(int k) {
  std::string hertz = std::to_string(hertzOf(k));
  hertz.insert(hertz.size() - 3, ".");
  hertz.insert(hertz.size() - 7, ".");
  std::string line = std::string(10 - hertz.size(), ' ') + hertz + "  " + modeOf(k);
  return line + std::string(16 - line.size(), ' ');
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_.dir().write("LISTFREQ.HRD", recordFile());
    tmux_ = &console_.start({}, pane_);
    ASSERT_TRUE(tmux_->waitFor("FREQUENCY DATABASE")) << tmux_->screenText();
    ASSERT_TRUE(tmux_->waitFor(" 2.000.000  USB")) << tmux_->screenText();
  }
  // A test that ended the console itself clears tmux_.
  void TearDown() override {
    if (tmux_ == nullptr) return;
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  PaneSetup pane_;
  Console console_;
  TmuxSession* tmux_ = nullptr;
};

// The console of a Dutch operator, who is asked in the DOS console's words.
class DutchDatabaseTest : public DatabaseTest {
 protected:
  DutchDatabaseTest() { pane_.lang = "nl_NL.UTF-8"; }
};

TEST_F(DatabaseTest, TheListShowsTheRecordsInFrequencyOrder) {
  for (int line = 0; line < 8; ++line) EXPECT_EQ(listLine(*tmux_, line), expectedLine(line));
  tmux_->sendKeys({"C-NPage"});
  ASSERT_TRUE(tmux_->waitFor("13.000.000  FAX")) << tmux_->screenText();
  EXPECT_EQ(listLine(*tmux_, 7), expectedLine(11));
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "moving the list tunes nothing";
}

TEST_F(DatabaseTest, DownWithTuneWhileScrollingSendsTheNextRecordsFrame) {
  // Given the box unchecked, Down sends nothing; checked by a click, each Down one frame.
  tmux_->sendKeys({"Down"});
  EXPECT_TRUE(console_.line().read(kQuiet).empty());
  tmux_->click(4, 21);
  ASSERT_TRUE(tmux_->waitFor("[X] Tune while scrolling")) << tmux_->screenText();
  tmux_->sendKeys({"Tab", "Down"});  // back to the list, one line on
  EXPECT_EQ(console_.line().read(kFrameWait, kFrameSize), storedSettingFrame(hertzOf(2)));
  tmux_->sendKeys({"Down"});
  EXPECT_EQ(console_.line().read(kFrameWait, kFrameSize), storedSettingFrame(hertzOf(3)));
  tmux_->sendKeys({"M-t"});  // Tune Receiver: the same entry again
  EXPECT_EQ(console_.line().read(kFrameWait, kFrameSize), storedSettingFrame(hertzOf(3)));
  EXPECT_TRUE(console_.line().read(kQuiet).empty());
}

TEST_F(DatabaseTest, AFrequencyTypedOnThePanelMovesTheListsFocus) {
  tmux_->sendKeys({"F6"});  // to the panel
  tmux_->typeText("10000");
  tmux_->sendKeys({"Enter"});
  ASSERT_EQ(console_.line().read(kFrameWait, kFrameSize).size(), kFrameSize) << "the panel's frame";
  // Entry 8 stands on the fifth line, so the list starts at entry 4.
  ASSERT_TRUE(tmux_->waitFor(expectedLine(4))) << tmux_->screenText();
  EXPECT_EQ(listLine(*tmux_, 0), expectedLine(4));
  EXPECT_EQ(listLine(*tmux_, 4), expectedLine(8));
  // Back in the list, Tune sends the focused entry with its stored setting.
  tmux_->sendKeys({"F6", "M-t"});
  EXPECT_EQ(console_.line().read(kFrameWait, kFrameSize), storedSettingFrame(hertzOf(8)));
  ASSERT_TRUE(tmux_->waitFor("(\xE2\x80\xA2)       A M")) << "the panel took the record's mode";
}

// A record as the console writes it: the mode and comment typed, and the receiver's
// setting as the panel had it (FSK, 1.2 kHz filter, medium AGC, BFO 128).
Bytes newRecord(int32_t hertz, const std::string& mode, const std::string& comment) {
  Bytes r(121, 0);
  r[0] = static_cast<uint8_t>(mode.size());
  std::copy(mode.begin(), mode.end(), r.begin() + 1);
  pr2250::fixtures::put16(r.data() + 23, static_cast<uint16_t>(comment.size()));
  std::copy(comment.begin(), comment.end(), r.begin() + 25);
  pr2250::fixtures::put32(r.data() + 105, hertz);
  pr2250::fixtures::put32(r.data() + 109, 128);
  pr2250::fixtures::put16(r.data() + 113, 5);
  pr2250::fixtures::put16(r.data() + 115, 2);
  pr2250::fixtures::put16(r.data() + 117, 1);
  return r;
}

TEST_F(DatabaseTest, AReceiverFrequencyAddedAndSavedIsInBothFilesAfterAltX) {
  // Given the receiver tuned to 14,235.67 kHz on the panel, Enter in the list opens a new
  // entry for it; with a mode and a comment, Save appends record 12 and puts its entry in
  // frequency order; Alt+X then writes the index.
  tmux_->sendKeys({"F6"});
  tmux_->typeText("14235.67");
  tmux_->sendKeys({"Enter"});
  ASSERT_EQ(console_.line().read(kFrameWait, kFrameSize).size(), kFrameSize);
  tmux_->sendKeys({"F6", "Enter"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  EXPECT_TRUE(tmux_->waitFor("14.235.670")) << tmux_->screenText();
  tmux_->typeText("rtty");
  ASSERT_TRUE(tmux_->waitFor("RTTY ")) << tmux_->screenText();
  tmux_->sendKeys({"Tab"});
  tmux_->typeText("Press agency");
  tmux_->sendKeys({"M-s"});
  ASSERT_TRUE(tmux_->waitForGone("DATABASE ENTRY")) << tmux_->screenText();
  // The new entry stands where the list followed the receiver: on the fifth line.
  ASSERT_TRUE(tmux_->waitFor("14.235.670  RTTY")) << tmux_->screenText();
  EXPECT_EQ(listLine(*tmux_, 4), "14.235.670  RTTY");
  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);

  Bytes records = recordFile();
  const Bytes added = newRecord(14'235'670, "RTTY", "Press agency");
  records.insert(records.end(), added.begin(), added.end());
  EXPECT_EQ(console_.dir().read("LISTFREQ.HRD"), records);
  // Entry k points at record r where k = 5r mod 12; the new one, the highest, at record 12.
  std::vector<pr2250::fixtures::Bytes> entries(kEntries);
  for (int r = 0; r < kEntries; ++r) {
    const int k = 5 * r % kEntries;
    entries[static_cast<size_t>(k)] =
        pr2250::fixtures::Entry(hertzOf(k), modeOf(k), 0, static_cast<int16_t>(r), 0);
  }
  entries.push_back(pr2250::fixtures::Entry(14'235'670, "RTTY", 0, kEntries, 0));
  EXPECT_EQ(console_.dir().read("FREQLIST.NDX"), pr2250::fixtures::Index(entries));
  tmux_ = nullptr;
}

TEST_F(DutchDatabaseTest, AChangedEntryDialogStopsAltXWhenItsQuestionIsLeftWithEsc) {
  tmux_->sendKeys({"Down", "M-v"});
  ASSERT_TRUE(tmux_->waitFor("DATABASE ENTRY")) << tmux_->screenText();
  ASSERT_TRUE(tmux_->waitFor(" 3.000.000")) << tmux_->screenText();
  tmux_->sendKeys({"Tab"});
  tmux_->typeText("changed");
  tmux_->sendKeys({"M-x"});
  ASSERT_TRUE(tmux_->waitFor("Record is gewijzigd.")) << tmux_->screenText();
  tmux_->sendKeys({"Escape"});
  ASSERT_TRUE(tmux_->waitForGone("Record is gewijzigd.")) << tmux_->screenText();
  EXPECT_FALSE(tmux_->waitForExit(milliseconds(500))) << "the console ended";
  EXPECT_NE(tmux_->screenText().find("DATABASE ENTRY"), std::string::npos);
  EXPECT_FALSE(console_.dir().exists("FREQLIST.NDX")) << "no shutdown ran";
  // Asked again, No drops the change and the console ends with the record as it was.
  tmux_->sendKeys({"M-x"});
  ASSERT_TRUE(tmux_->waitFor("Record is gewijzigd.")) << tmux_->screenText();
  tmux_->sendKeys({"M-n"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
  EXPECT_EQ(console_.dir().read("LISTFREQ.HRD"), recordFile());
  tmux_ = nullptr;
}

}  // namespace
}  // namespace e2e
