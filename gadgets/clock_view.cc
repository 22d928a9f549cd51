// SPDX-License-Identifier: GPL-3.0-or-later
// The clock gadget's drawing, its once-a-second update and the scan tick.
#include "gadgets/clock_view.h"

#include <algorithm>

#include "gadgets/gadget_layout.h"
#include "gadgets/gadget_text.h"
#include "gadgets/scan_timer_commands.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {

ClockView::ClockView(const toolkit::Rect& bounds, const platform::Clock& clock)
    : View(bounds), clock_(clock) {}

void ClockView::draw() { drawGadgetLine(*this, TimeText); }

std::string ClockView::FormatTime(uint16_t hours, uint16_t minutes, uint16_t seconds) const {
  return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

platform::LocalDateTime ClockView::readClock() {
  const int64_t before = clock_.monotonicMs();
  const platform::LocalDateTime now = clock_.localNow();
  boundary_.sample(before, now.hundredths, clock_.monotonicMs());
  return now;
}

bool ClockView::shows(const platform::LocalDateTime& t) const {
  // Hour and minute count too, so that a clock set by whole minutes shows at once.
  return LastShown.second() == t.second && LastShown.minute() == t.minute &&
         LastShown.hour() == t.hour;
}

void ClockView::Update() {
  const platform::LocalDateTime now = readClock();
  const auto h = static_cast<uint16_t>(now.hour);
  const auto m = static_cast<uint16_t>(now.minute);
  const auto s = static_cast<uint16_t>(now.second);
  // Refresh is 1: every new second is shown.
  if (!shows(now)) {
    LastShown.setTime(h, m, s);
    TimeText = FormatTime(h, m, s).substr(0, kMaxText);
    drawView();
  }
  if (TickInterval == 0) return;
  // Dwell time is counted on the monotonic clock: setting the time of day either way
  // neither stops the scan nor makes it race.
  const int64_t mono = clock_.monotonicMs();
  if (lastTickMs_ && mono < *lastTickMs_ + intervalMs()) return;
  // Stored before the broadcast: a receiver that stops the timer while handling the
  // tick leaves it at never, so that the next start ticks at once.
  storeTick(now, mono);
  if (toolkit::Application* app = application()) {
    toolkit::message(app->desktop(), toolkit::evBroadcast, cmScanTick);
  }
}

int64_t ClockView::intervalMs() const { return int64_t{TickInterval} * 1000; }

void ClockView::storeTick(const platform::LocalDateTime& now, int64_t mono) {
  LastTick.setTime(static_cast<uint16_t>(now.hour), static_cast<uint16_t>(now.minute),
                   static_cast<uint16_t>(now.second));
  if (!lastTickMs_) {
    // The first tick comes at once: the first entry is held the whole interval from it.
    lastTickMs_ = mono;
  } else if (mono - *lastTickMs_ < 2 * intervalMs()) {
    // On time: the next one is due an interval after this one was, however late the
    // loop woke, so that the ticks keep their step.
    *lastTickMs_ += intervalMs();
  } else {
    lastTickMs_ = mono;  // after a long stall (a suspended process): no burst of ticks
  }
}

void ClockView::startScanTimer(int16_t dwellTime) {
  TickInterval = dwellTime < 0 ? int16_t{0} : dwellTime;
}

void ClockView::setNextTickMs(int64_t dueMs) {
  if (TickInterval == 0) return;
  // Kept as the instant the interval counts from, so that a tick sent on time at
  // dueMs puts the one after it a whole interval later.
  lastTickMs_ = dueMs - intervalMs();
}

void ClockView::stopScanTimer() {
  LastTick = DateTimeRecord::never();
  lastTickMs_.reset();
  TickInterval = 0;
}

int64_t ClockView::nextUpdateMs() {
  const platform::LocalDateTime now = readClock();
  const int64_t mono = clock_.monotonicMs();
  if (!shows(now)) return mono;
  int64_t wake = boundary_.nextWakeMs();
  if (TickInterval != 0) wake = std::min(wake, lastTickMs_ ? *lastTickMs_ + intervalMs() : mono);
  return wake;
}

}  // namespace pr2250
