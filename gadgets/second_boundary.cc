// SPDX-License-Identifier: GPL-3.0-or-later
// Narrowing the window of the wall clock's second start by intersecting readings.
#include "gadgets/second_boundary.h"

#include <algorithm>

namespace pr2250 {
namespace {

constexpr int64_t kSecondMs = 1000;

// Rounds a / b to the nearest integer (b > 0).
int64_t roundDiv(int64_t a, int64_t b) {
  const int64_t shifted = a + b / 2;
  return shifted >= 0 ? shifted / b : -((-shifted + b - 1) / b);
}

}  // namespace

void SecondBoundary::sample(int64_t monoBefore, int hundredths, int64_t monoAfter) {
  // The reading was taken in [monoBefore, monoAfter + 1) and lay 10*h to 10*h + 10 ms
  // into its second.
  const int64_t lo = monoBefore - 10 * hundredths - 10;
  const int64_t hi = monoAfter + 1 - 10 * hundredths;
  if (known_ && monoAfter - learntSinceMs_ < kRelearnMs) {
    const int64_t shift = roundDiv(lo - lo_, kSecondMs) * kSecondMs;
    const int64_t newLo = std::max(lo, lo_ + shift);
    const int64_t newHi = std::min(hi, hi_ + shift);
    // An empty window means the wall clock was set or has drifted: start again.
    if (newHi > newLo) {
      lo_ = newLo;
      hi_ = newHi;
      lastSampleMs_ = monoAfter;
      return;
    }
  }
  known_ = true;
  lo_ = lo;
  hi_ = hi;
  learntSinceMs_ = monoBefore;
  lastSampleMs_ = monoAfter;
}

int64_t SecondBoundary::nextWakeMs() const {
  const int64_t lo = lo_ + kSecondMs;
  const int64_t hi = hi_ + kSecondMs;
  const int64_t wake = hi - lo <= kSettledWidthMs ? hi : lo + (hi - lo) / 2;
  return std::max(wake, lastSampleMs_ + 1);
}

}  // namespace pr2250
