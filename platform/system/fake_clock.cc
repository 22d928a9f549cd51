// SPDX-License-Identifier: GPL-3.0-or-later
// The fake clock's calendar arithmetic.
#include "platform/system/fake_clock.h"

namespace platform {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

void FakeClock::setLocal(const LocalDateTime& t) {
  local_ = t;
  localOriginMs_ = ms_;
}

LocalDateTime FakeClock::localNow() const {
  const int64_t originMs = daysFromCivil(local_.year, local_.month, local_.day) * kMsPerDay +
                           ((local_.hour * 60 + local_.minute) * 60 + local_.second) * 1000 +
                           local_.hundredths * 10;
  const int64_t nowMs = originMs + (ms_ - localOriginMs_);
  int64_t days = nowMs / kMsPerDay;
  int64_t rest = nowMs % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  LocalDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3'600'000);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.hundredths = static_cast<int>(rest / 10 % 100);
  return t;
}

}  // namespace platform
