// SPDX-License-Identifier: GPL-3.0-or-later
// The fake clock's calendar: the local time set, moved on across days, months, leap
// days and years, as a table.
#include "platform/system/fake_clock.h"

#include <gtest/gtest.h>

#include <tuple>

namespace platform {
namespace {

auto fields(const LocalDateTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths);
}

TEST(FakeClockTest, LocalTimeMovesOnWithTheMonotonicClock) {
  const struct {
    LocalDateTime set;
    int64_t advanceMs;
    LocalDateTime expected;
  } cases[] = {
      {{1995, 5, 25, 10, 0, 0, 0}, 0, {1995, 5, 25, 10, 0, 0, 0}},
      {{1995, 5, 25, 10, 0, 0, 0}, 1'234, {1995, 5, 25, 10, 0, 1, 23}},
      {{1999, 12, 31, 23, 59, 59, 99}, 10, {2000, 1, 1, 0, 0, 0, 0}},
      {{2000, 2, 28, 12, 0, 0, 0}, 86'400'000, {2000, 2, 29, 12, 0, 0, 0}},
      {{2100, 2, 28, 12, 0, 0, 0}, 86'400'000, {2100, 3, 1, 12, 0, 0, 0}},
      {{1980, 1, 1, 0, 0, 0, 0}, 366LL * 86'400'000, {1981, 1, 1, 0, 0, 0, 0}},
      {{1969, 12, 31, 23, 0, 0, 0}, 3'600'000 + 5, {1970, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    clock.setLocal(c.set);
    clock.advanceMs(c.advanceMs);
    EXPECT_EQ(fields(clock.localNow()), fields(c.expected)) << c.set.year << " +" << c.advanceMs;
  }
}

}  // namespace
}  // namespace platform
