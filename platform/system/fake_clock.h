// SPDX-License-Identifier: GPL-3.0-or-later
// The clock tests set by hand, for the test library only.
#pragma once

#include <cstdint>

#include "platform/system/clock.h"

namespace platform {

// A clock that a test sets; sleeping advances it instead of waiting.
class FakeClock : public Clock {
 public:
  int64_t monotonicMs() const override { return ms_; }
  LocalDateTime localNow() const override;
  int64_t utcMs() const override { return utcOriginMs_ + (ms_ - 1'000'000); }
  void sleepUntilMs(int64_t deadline) override {
    if (deadline > ms_) advanceMs(deadline - ms_);
  }

  // Sets the wall-clock time shown at the current monotonic instant.
  void setLocal(const LocalDateTime& t);
  // Sets UTC at the current monotonic instant.
  void setUtcMs(int64_t utc) { utcOriginMs_ = utc - (ms_ - 1'000'000); }
  // Moves the clocks forward.
  void advanceMs(int64_t ms) { ms_ += ms; }

 private:
  int64_t ms_ = 1'000'000;
  int64_t localOriginMs_ = 1'000'000;  // monotonic instant at which local_ held
  LocalDateTime local_{1995, 5, 25, 10, 0, 0, 0};
  int64_t utcOriginMs_ = 1'799'020'800'000;  // UTC at monotonic 1'000'000: 2027-01-04 00:00
};

}  // namespace platform
