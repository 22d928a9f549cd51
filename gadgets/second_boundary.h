// SPDX-License-Identifier: GPL-3.0-or-later
// Where the wall clock's seconds begin on the monotonic clock. The clock tells the
// time of day only to the hundredth, so each reading pins the start of its second
// to an 11 ms window; intersecting the windows of many readings narrows it to a
// few ms, and the event loop can wake just after each new second.
#pragma once

#include <cstdint>

namespace pr2250 {

class SecondBoundary {
 public:
  // A reading of the time of day with `hundredths`, taken between the monotonic
  // readings `monoBefore` and `monoAfter` (ms).
  void sample(int64_t monoBefore, int hundredths, int64_t monoAfter);

  // The monotonic ms at which to look at the clock next, for a caller that has
  // already handled the second of the latest sample: just after the next second
  // begins once the window is narrow; while it is wide, its middle, so that the
  // reading there halves it.
  int64_t nextWakeMs() const;

  bool known() const { return known_; }
  // The window of the start of the latest sample's second: lo < start < hi.
  int64_t lo() const { return lo_; }
  int64_t hi() const { return hi_; }

  // Narrow enough to wake once a second.
  static constexpr int64_t kSettledWidthMs = 4;
  // The wall clock and the monotonic clock drift apart slowly (time adjustment);
  // the window is forgotten and learnt anew this often.
  static constexpr int64_t kRelearnMs = 60'000;

 private:
  bool known_ = false;
  int64_t lo_ = 0;
  int64_t hi_ = 0;
  int64_t learntSinceMs_ = 0;
  int64_t lastSampleMs_ = 0;
};

}  // namespace pr2250
