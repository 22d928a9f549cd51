// SPDX-License-Identifier: GPL-3.0-or-later
// The clock gadget: the time of day, redrawn once a second, and the source of the
// scan tick that it broadcasts to the desktop every tick interval while one is set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "gadgets/second_boundary.h"
#include "platform/system/clock.h"
#include "platform/toolkit/view.h"

namespace pr2250 {

// A 12-byte date-time record: six 16-bit words, the last three hour, minute and
// second. All bytes 0xFF means never.
struct DateTimeRecord {
  std::array<uint16_t, 6> words{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

  static DateTimeRecord never() { return {}; }
  bool isNever() const { return *this == never(); }
  uint16_t hour() const { return words[3]; }
  uint16_t minute() const { return words[4]; }
  uint16_t second() const { return words[5]; }
  void setTime(uint16_t hour, uint16_t minute, uint16_t second) {
    words[3] = hour;
    words[4] = minute;
    words[5] = second;
  }
  friend bool operator==(const DateTimeRecord&, const DateTimeRecord&) = default;
};
static_assert(sizeof(DateTimeRecord) == 12);

class ClockView : public toolkit::View {
 public:
  // `clock` gives the time of day and must outlive the view.
  ClockView(const toolkit::Rect& bounds, const platform::Clock& clock);

  // The time text from the first cell on (nine blanks before the first Update), in
  // colour 2 of the owner's palette.
  void draw() override;

  // "hh:mm:ss".
  virtual std::string FormatTime(uint16_t hours, uint16_t minutes, uint16_t seconds) const;
  // For every idle call: redraws when the time of day shown has changed, and
  // broadcasts cmScanTick to the running application's desktop when a tick is due.
  virtual void Update();

  // The scan dialog's start: the interval becomes `dwellTime` seconds (a negative
  // one counts as 0, no ticks); the time of the last tick is kept.
  void startScanTimer(int16_t dwellTime);
  // The next tick comes at `dueMs` (monotonic ms) instead, and the later ones every
  // interval after it; nothing while no interval is set.
  void setNextTickMs(int64_t dueMs);
  // The scan dialog's stop: no tick since, and no ticks.
  void stopScanTimer();

  // When the event loop must run Update next (monotonic ms): now if the time shown
  // is already stale, else just after the wall clock's next second begins, or when
  // the next scan tick is due if that is sooner.
  int64_t nextUpdateMs();

  int16_t tickInterval() const { return TickInterval; }
  const DateTimeRecord& lastShown() const { return LastShown; }
  const DateTimeRecord& lastTick() const { return LastTick; }
  const std::string& timeText() const { return TimeText; }

  static constexpr size_t kMaxText = 10;

 private:
  // Reads the time of day and feeds the reading to the second boundary.
  platform::LocalDateTime readClock();
  bool shows(const platform::LocalDateTime& t) const;
  // Keeps the time of the tick being sent: its time of day in LastTick, and on the
  // monotonic clock the instant the interval to the next one counts from.
  void storeTick(const platform::LocalDateTime& now, int64_t mono);
  int64_t intervalMs() const;

  const platform::Clock& clock_;
  SecondBoundary boundary_;

  int16_t TickInterval = 0;  // seconds between ticks; 0: no ticks
  uint8_t Refresh = 1;       // redraw step in seconds
  DateTimeRecord LastShown;  // the time of day shown
  DateTimeRecord LastTick;   // the time of day of the last tick, or never
  // Monotonic ms from which the next tick's interval counts; none when never ticked.
  std::optional<int64_t> lastTickMs_;
  std::string TimeText;  // at most kMaxText characters
};

}  // namespace pr2250
