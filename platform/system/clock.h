// SPDX-License-Identifier: GPL-3.0-or-later
// Time as the program sees it: a monotonic millisecond count for pacing and
// deadlines, the local date and time of day for the gadgets, and UTC for logs.
#pragma once

#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a clock that never goes back; its origin is arbitrary.
  virtual int64_t monotonicMs() const = 0;
  // The local date and time of day.
  virtual LocalDateTime localNow() const = 0;
  // Milliseconds since 1970-01-01 00:00 UTC, leap seconds not counted.
  virtual int64_t utcMs() const = 0;
  // Waits until monotonicMs() reaches the given value (returns at once if it has).
  virtual void sleepUntilMs(int64_t deadline) = 0;
};

// The operating system's clocks.
class SystemClock : public Clock {
 public:
  int64_t monotonicMs() const override;
  LocalDateTime localNow() const override;
  int64_t utcMs() const override;
  void sleepUntilMs(int64_t deadline) override;
};

}  // namespace platform
