// SPDX-License-Identifier: GPL-3.0-or-later
// The status gadgets of the running console: the clock at the top right shows the
// time of day and advances, the date in the operator's language stands left of it.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "e2e/console.h"

namespace e2e {
namespace {

constexpr int kDateColumn = 58;   // 11 cells, 58..68
constexpr int kClockColumn = 71;  // "HH:MM:SS", 71..78
constexpr int kSecondsPerDay = 24 * 60 * 60;

const char* const kDutchMonths[12] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                      "jul", "aug", "sep", "okt", "nov", "dec"};
const char* const kEnglishMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

// "dd mmm yyyy", the day without padding and one blank in front of a one-digit day.
std::string dateText(const std::tm& t, const char* const (&months)[12]) {
  std::string text =
      std::to_string(t.tm_mday) + " " + months[t.tm_mon] + " " + std::to_string(t.tm_year + 1900);
  return text.size() == 11 ? text : " " + text;
}

// Seconds since midnight of an "HH:MM:SS" text, nothing when the text is not one.
std::optional<int> secondsOfDay(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const int h = std::stoi(text.substr(0, 2));
  const int m = std::stoi(text.substr(3, 2));
  const int s = std::stoi(text.substr(6, 2));
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return (h * 60 + m) * 60 + s;
}

// How far `later` lies after `earlier`, across midnight.
int secondsBetween(int earlier, int later) {
  return ((later - earlier) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
}

std::string topRow(const TmuxSession& tmux) {
  const std::vector<std::string> rows = tmux.screen();
  return rows.empty() ? "" : rows[0];
}

class GadgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = &console_.start();
    ASSERT_TRUE(tmux_->waitFor("Alt-X Exit")) << tmux_->screenText();
  }
  void TearDown() override {
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(GadgetsTest, ClockShowsTheTimeOfDayAndAdvances) {
  const std::optional<int> shown = secondsOfDay(cellText(topRow(*tmux_), kClockColumn, 8));
  ASSERT_TRUE(shown) << topRow(*tmux_);
  const std::tm now = localNow();
  const int nowSeconds = (now.tm_hour * 60 + now.tm_min) * 60 + now.tm_sec;
  // The capture may be a second or two behind a loaded machine's clock.
  EXPECT_LE(secondsBetween(*shown, nowSeconds), 3) << topRow(*tmux_);
  EXPECT_EQ(cellText(topRow(*tmux_), kClockColumn + 8, 1), " ");

  // Within a few seconds the clock moves on, by whole seconds, and keeps its place.
  std::optional<int> later;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    later = secondsOfDay(cellText(topRow(*tmux_), kClockColumn, 8));
    ASSERT_TRUE(later) << topRow(*tmux_);
    if (*later != *shown) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const int advanced = secondsBetween(*shown, *later);
  EXPECT_GE(advanced, 1) << "the clock stands still at " << topRow(*tmux_);
  EXPECT_LE(advanced, 3) << topRow(*tmux_);
}

TEST_F(GadgetsTest, ClockKeepsTimeDuringContinuousTuning) {
  // Given a tuning run that keeps the loop busy, the clock should still move on the second.
  ASSERT_TRUE(tmux_->waitFor("10.000.000")) << tmux_->screenText();
  tmux_->sendKeys({"F6", "KP+"});  // to the panel, then the run
  ASSERT_FALSE(console_.line().read(std::chrono::seconds(10), 8).empty()) << "no run";
  const std::optional<int> first = secondsOfDay(cellText(topRow(*tmux_), kClockColumn, 8));
  (void)console_.line().read(std::chrono::milliseconds(2500));
  const std::optional<int> second = secondsOfDay(cellText(topRow(*tmux_), kClockColumn, 8));
  tmux_->sendKeys({"q"});
  ASSERT_TRUE(first && second) << topRow(*tmux_);
  EXPECT_GE(secondsBetween(*first, *second), 2) << topRow(*tmux_);
  EXPECT_LE(secondsBetween(*first, *second), 4) << topRow(*tmux_);
}

struct DateCase {
  const char* name;
  const char* lang;
  const char* const (&months)[12];
  friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
};

class GadgetsDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(GadgetsDateTest, DateStandsLeftOfTheClockInTheOperatorsLanguage) {
  Console console;
  TmuxSession& tmux = console.start({}, PaneSetup{80, 25, "tmux-256color", GetParam().lang});
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  const std::string before = dateText(localNow(), GetParam().months);
  const std::string row = topRow(tmux);
  const std::string after = dateText(localNow(), GetParam().months);
  const std::string shown = cellText(row, kDateColumn, 11);
  // Around midnight the console may have started on the day before the capture.
  EXPECT_TRUE(shown == before || shown == after) << "[" << shown << "] in " << row;
  // The two cells between date and clock belong to the menu bar and stay blank.
  EXPECT_EQ(cellText(row, kDateColumn + 11, 2), "  ") << row;
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, GadgetsDateTest,
                         ::testing::Values(DateCase{"Dutch", "nl_NL.UTF-8", kDutchMonths},
                                           DateCase{"English", "C.UTF-8", kEnglishMonths}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
