// The clock gadget's drawing, its once-a-second update and the scan tick.
#include "gadgets/clock_view.h"

#include "gadgets/gadget_layout.h"
#include "gadgets/gadget_text.h"
#include "gadgets/scan_timer_commands.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {
namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

int secondOfDay(int hour, int minute, int second) { return (hour * 60 + minute) * 60 + second; }

}  // namespace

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
  bool due = LastTick.isNever();
  if (!due) {
    int elapsed = secondOfDay(now.hour, now.minute, now.second) -
                  secondOfDay(LastTick.hour(), LastTick.minute(), LastTick.second());
    // Across midnight; a small negative count is a first tick's next whole second still
    // to come.
    if (elapsed <= -kSecondsPerDay / 2) elapsed += kSecondsPerDay;
    if (elapsed > kSecondsPerDay / 2) elapsed -= kSecondsPerDay;
    due = elapsed >= TickInterval;
  }
  if (!due) return;
  // Stored before the broadcast: a receiver that stops the timer while handling the
  // tick leaves it at never, so that the next start ticks at once.
  storeTick(now);
  if (toolkit::Application* app = toolkit::Application::running()) {
    toolkit::message(app->desktop(), toolkit::evBroadcast, cmScanTick);
  }
}

void ClockView::storeTick(const platform::LocalDateTime& now) {
  int second = secondOfDay(now.hour, now.minute, now.second);
  // The first tick comes at once, part-way through a second; counting the interval
  // from the next whole second keeps the first entry of a scan for a whole dwell time.
  if (LastTick.isNever() && now.hundredths > 0) second = (second + 1) % kSecondsPerDay;
  LastTick.setTime(static_cast<uint16_t>(second / 3600), static_cast<uint16_t>(second / 60 % 60),
                   static_cast<uint16_t>(second % 60));
}

void ClockView::startScanTimer(int16_t dwellTime) {
  TickInterval = dwellTime < 0 ? int16_t{0} : dwellTime;
}

void ClockView::stopScanTimer() {
  LastTick = DateTimeRecord::never();
  TickInterval = 0;
}

int64_t ClockView::nextUpdateMs() {
  const platform::LocalDateTime now = readClock();
  if (!shows(now)) return clock_.monotonicMs();
  return boundary_.nextWakeMs();
}

}  // namespace pr2250
