// SPDX-License-Identifier: GPL-3.0-or-later
// The fake clock's calendar arithmetic, on the standard library's civil calendar.
#include "platform/system/fake_clock.h"

#include <chrono>

namespace platform {
namespace {

using Milliseconds = std::chrono::duration<int64_t, std::milli>;

// The date and time as a count from 1970-01-01 00:00 (proleptic Gregorian, no time zone).
Milliseconds sinceEpoch(const LocalDateTime& t) {
  using namespace std::chrono;
  const sys_days date =
      year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
  return date.time_since_epoch() + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
         milliseconds{t.hundredths * 10};
}

LocalDateTime dateTimeAt(Milliseconds since) {
  using namespace std::chrono;
  const sys_time<Milliseconds> instant{since};
  const sys_days date = floor<days>(instant);
  const year_month_day ymd{date};
  const hh_mm_ss<Milliseconds> time{instant - date};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          static_cast<int>(time.subseconds().count() / 10)};
}

}  // namespace

void FakeClock::setLocal(const LocalDateTime& t) {
  local_ = t;
  localOriginMs_ = ms_;
}

LocalDateTime FakeClock::localNow() const {
  return dateTimeAt(sinceEpoch(local_) + Milliseconds{ms_ - localOriginMs_});
}

}  // namespace platform
