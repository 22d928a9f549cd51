// SPDX-License-Identifier: GPL-3.0-or-later
// For the gadget tests: a headless application that places and drives the three
// gadgets as the console does, and a view on the desktop that records scan ticks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gadgets/clock_view.h"
#include "gadgets/date_view.h"
#include "gadgets/gadget_layout.h"
#include "gadgets/gadget_text.h"
#include "gadgets/heap_view.h"
#include "gadgets/scan_timer_commands.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"

namespace pr2250 {

class GadgetApp : public toolkit::Application {
 public:
  explicit GadgetApp(toolkit::HeadlessEnvironment& env)
      : Application({env.screen, env.input, env.clock}) {
    const GadgetBounds b = gadgetBounds(size());
    heap = insert(std::make_unique<HeapView>(b.heap));
    date = insert(std::make_unique<DateView>(b.date, dateText(todayPackedDate(env.clock))));
    clockView = insert(std::make_unique<ClockView>(b.clock, env.clock));
  }
  void idle() override {
    ++idleCalls;
    heap->Update();
    clockView->Update();
    if (afterIdle) afterIdle();
  }
  std::optional<int64_t> nextDeadlineMs() override { return clockView->nextUpdateMs(); }

  HeapView* heap;
  DateView* date;
  ClockView* clockView;
  int idleCalls = 0;
  std::function<void()> afterIdle;
};

// Records the time of day of every cmScanTick that reaches it.
class TickRecorder : public toolkit::View {
 public:
  explicit TickRecorder(const platform::Clock& clock) : View({0, 0, 1, 1}), clock_(clock) {
    eventMask |= toolkit::evBroadcast;
  }
  void handleEvent(toolkit::Event& event) override {
    if (event.what != toolkit::evBroadcast || event.message.command != cmScanTick) return;
    const platform::LocalDateTime t = clock_.localNow();
    ticks.push_back(TwoDigits(static_cast<uint16_t>(t.hour)) + ":" +
                    TwoDigits(static_cast<uint16_t>(t.minute)) + ":" +
                    TwoDigits(static_cast<uint16_t>(t.second)));
    clearEvent(event);
    if (onTick) onTick();
  }
  std::vector<std::string> ticks;
  std::function<void()> onTick;

 private:
  const platform::Clock& clock_;
};

inline platform::LocalDateTime timeOfDay(int hour, int minute, int second, int hundredths = 0) {
  return {1995, 5, 25, hour, minute, second, hundredths};
}

}  // namespace pr2250
