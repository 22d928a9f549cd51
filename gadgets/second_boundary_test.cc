// SPDX-License-Identifier: GPL-3.0-or-later
// Learning where the wall clock's seconds begin from readings to the hundredth.
#include "gadgets/second_boundary.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

// A wall clock whose seconds begin at monotonic ms multiples of 1000 plus `phase`.
int hundredthsAt(int64_t mono, int64_t phase) {
  // Adding 1000 keeps the remainder from going negative when mono is below phase: 100 with phase
  // 437 gives -337, then 663, so hundredth 66.
  return static_cast<int>(((mono - phase) % 1000 + 1000) % 1000 / 10);
}

TEST(SecondBoundaryTest, EveryReadingKeepsTheTrueStartInsideTheWindow) {
  for (int64_t phase : {0, 1, 9, 10, 437, 999}) {
    SecondBoundary b;
    // Steps of 97 ms run through all ten last digits, so the windows, each 11 ms wide, intersect
    // down to start - 1 to start + 1.
    for (int64_t mono = 50'000; mono < 53'000; mono += 97) {
      b.sample(mono, hundredthsAt(mono, phase), mono);
      const int64_t start = mono - ((mono - phase) % 1000);
      EXPECT_LT(b.lo(), start) << phase << " " << mono;
      EXPECT_GT(b.hi(), start) << phase << " " << mono;
    }
    EXPECT_LE(b.hi() - b.lo(), SecondBoundary::kSettledWidthMs) << "readings at many phases";
  }
}

TEST(SecondBoundaryTest, WakesInTheMiddleWhileWideAndJustAfterTheSecondOnceNarrow) {
  SecondBoundary b;
  b.sample(10'003, 0, 10'003);  // the second began at 10'000
  // The reading gives the window 9'993 to 10'004; one second on, its middle is 10'998.
  EXPECT_EQ(b.nextWakeMs(), 10'993 + (11'004 - 10'993) / 2);
  // Two readings suffice here, narrowing 11 ms to 6 and then 4; the limit of six stops the loop if
  // narrowing fails.
  for (int i = 0; i < 6 && b.hi() - b.lo() > SecondBoundary::kSettledWidthMs; ++i) {
    const int64_t wake = b.nextWakeMs();
    b.sample(wake, hundredthsAt(wake, 0), wake);
  }
  ASSERT_LE(b.hi() - b.lo(), SecondBoundary::kSettledWidthMs);
  const int64_t wake = b.nextWakeMs();
  EXPECT_GT(wake % 1000, 0);
  EXPECT_LE(wake % 1000, SecondBoundary::kSettledWidthMs);
}

TEST(SecondBoundaryTest, AClockSetToAnotherPhaseIsLearntAnew) {
  SecondBoundary b;
  for (int64_t mono = 1'000; mono < 4'000; mono += 131) b.sample(mono, hundredthsAt(mono, 0), mono);
  ASSERT_LE(b.hi() - b.lo(), SecondBoundary::kSettledWidthMs);
  // Hundredth 60 gives 3'490 to 3'501, which misses the learnt 2'999 to 3'001, so the old window
  // is dropped.
  b.sample(4'100, hundredthsAt(4'100, 500), 4'100);
  EXPECT_LT(b.lo(), 3'500);
  EXPECT_GT(b.hi(), 3'500);
}

TEST(SecondBoundaryTest, NeverWakesBeforeTheLatestReading) {
  SecondBoundary b;
  // The window one second on is 20'995 to 21'006, so its middle is 21'000.
  b.sample(20'995, 99, 20'995);
  EXPECT_GT(b.nextWakeMs(), 20'995);
}

}  // namespace
}  // namespace pr2250
