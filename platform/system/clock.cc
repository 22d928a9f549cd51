// SPDX-License-Identifier: GPL-3.0-or-later
// The system clock on POSIX.
#include "platform/system/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

// Reads the POSIX clocks afresh on each call and keeps no state between calls. sleepUntilMs
// measures its deadline with monotonicMs, so setting the wall clock does not move it.
int64_t SystemClock::monotonicMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

LocalDateTime SystemClock::localNow() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // tm counts years from 1900 and months from 0; 987'654'321 ns gives 98 hundredths.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(ts.tv_nsec / 10'000'000)};
}

int64_t SystemClock::utcMs() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void SystemClock::sleepUntilMs(int64_t deadline) {
  for (;;) {
    // Measured anew each round, so a sleep cut short by a signal is followed by one for the rest.
    const int64_t left = deadline - monotonicMs();
    if (left <= 0) return;
    timespec ts{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1'000'000)};
    if (nanosleep(&ts, nullptr) != 0 && errno != EINTR) return;
  }
}

}  // namespace platform
