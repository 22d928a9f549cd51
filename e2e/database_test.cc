// The frequency database dialog end to end: the list beside the control panel on a data
// directory written here, tuning from the list, and the list following the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

constexpr milliseconds kFrameWait{10'000};
constexpr milliseconds kQuiet{300};
constexpr size_t kFrameSize = 8;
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
    tmux_ = &console_.start();
    ASSERT_TRUE(tmux_->waitFor("FREQUENCY DATABASE")) << tmux_->screenText();
    ASSERT_TRUE(tmux_->waitFor(" 2.000.000  USB")) << tmux_->screenText();
  }
  void TearDown() override {
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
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

}  // namespace
}  // namespace e2e
