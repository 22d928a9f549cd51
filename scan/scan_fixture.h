// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for scanning: a headless application that relays the scan timer to a
// real clock gadget as the console does, input scripted at given times on a fake
// clock, a stand-in for the database dialog that notes each step, and small
// catalogues and indexes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/frequency_index.h"
#include "database/frequency_record.h"
#include "database/mode_catalogue.h"
#include "gadgets/clock_view.h"
#include "gadgets/gadget_layout.h"
#include "gadgets/gadget_text.h"
#include "gadgets/scan_timer_commands.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"
#include "scan/dwell_time_source.h"
#include "scan/scan_commands.h"
#include "scan/scan_state.h"

namespace pr2250 {

// What happened, in order, each line led by the time of day: "10:00:03 next 2".
using ScanLog = std::vector<std::string>;

inline std::string clockText(const platform::Clock& clock) {
  const platform::LocalDateTime t = clock.localNow();
  return TwoDigits(static_cast<uint16_t>(t.hour)) + ":" +
         TwoDigits(static_cast<uint16_t>(t.minute)) + ":" +
         TwoDigits(static_cast<uint16_t>(t.second));
}

// Keys, clicks and checks, each at a time in ms after the script was made. Waiting
// moves the fake clock on to the next one; waiting with nothing left throws
// InputExhausted, so a run that does not end fails instead of hanging.
class TimedScript : public toolkit::Input {
 public:
  explicit TimedScript(platform::FakeClock& clock) : clock_(clock), origin_(clock.monotonicMs()) {}

  void keyAt(int64_t ms, uint16_t keyCode) {
    toolkit::InputEvent e;
    e.kind = toolkit::InputEvent::Kind::kKey;
    e.keyCode = keyCode;
    add(ms, e, nullptr);
  }
  void clickAt(int64_t ms, toolkit::Point where) {
    add(ms, {toolkit::InputEvent::Kind::kMousePress, 0, where, 1}, nullptr);
    add(ms, {toolkit::InputEvent::Kind::kMouseRelease, 0, where, 0}, nullptr);
  }
  // Runs `check` when the event loop next reads input at or after `ms`.
  void doAt(int64_t ms, std::function<void()> check) { add(ms, {}, std::move(check)); }

  bool wait(std::optional<std::chrono::milliseconds> timeout) override {
    if (due()) return true;
    if (steps_.empty()) throw toolkit::InputExhausted();
    int64_t until = origin_ + steps_.front().ms;
    if (timeout) until = std::min(until, clock_.monotonicMs() + timeout->count());
    clock_.sleepUntilMs(until);
    return due();
  }
  bool read(toolkit::InputEvent& out) override {
    while (due()) {
      Step s = std::move(steps_.front());
      steps_.pop_front();
      if (s.check) {
        s.check();
        continue;
      }
      out = s.event;
      return true;
    }
    return false;
  }

 private:
  struct Step {
    int64_t ms;
    toolkit::InputEvent event;
    std::function<void()> check;
  };
  void add(int64_t ms, toolkit::InputEvent e, std::function<void()> check) {
    auto at = std::upper_bound(steps_.begin(), steps_.end(), ms,
                               [](int64_t t, const Step& s) { return t < s.ms; });
    steps_.insert(at, Step{ms, e, std::move(check)});
  }
  bool due() const {
    return !steps_.empty() && clock_.monotonicMs() >= origin_ + steps_.front().ms;
  }

  platform::FakeClock& clock_;
  int64_t origin_;
  std::deque<Step> steps_;
};

// The console's timer relay and clock gadget on a headless screen; notes each timer
// start ("timer 3") and stop ("timer off"), not the tick moved by the scan.
class ScanTestApp : public toolkit::Application {
 public:
  ScanTestApp(toolkit::Environment env, ScanLog& log) : Application(env), log_(log) {
    clockView = insert(std::make_unique<ClockView>(gadgetBounds(size()).clock, clock()));
  }
  void handleEvent(toolkit::Event& event) override {
    if (event.what == toolkit::evBroadcast && event.message.command == cmScanTimerStart) {
      const auto* scan = static_cast<const DwellTimeSource*>(event.message.infoPtr);
      clockView->startScanTimer(scan->dwellTime());
      log_.push_back(clockText(clock()) + " timer " + std::to_string(scan->dwellTime()));
      clearEvent(event);
    } else if (event.what == toolkit::evBroadcast && event.message.command == cmScanTimerStop) {
      clockView->stopScanTimer();
      log_.push_back(clockText(clock()) + " timer off");
      clearEvent(event);
    } else if (event.what == toolkit::evBroadcast && event.message.command == cmScanTimerNextAt) {
      clockView->setNextTickMs(*static_cast<const int64_t*>(event.message.infoPtr));
      clearEvent(event);
    }
    Application::handleEvent(event);
  }
  void idle() override { clockView->Update(); }
  std::optional<int64_t> nextDeadlineMs() override { return clockView->nextUpdateMs(); }

  ClockView* clockView = nullptr;

 private:
  ScanLog& log_;
};

// Stands in for the database dialog: notes each step with the scan position it starts
// from ("next 0", "previous 3") and moves the position one on, as the real one does.
class StepRecorder : public toolkit::View {
 public:
  StepRecorder(const platform::Clock& clock, ScanLog& log)
      : View({0, 0, 1, 1}), clock_(clock), log_(log) {
    eventMask |= toolkit::evBroadcast;
  }
  void handleEvent(toolkit::Event& event) override {
    if (event.what != toolkit::evBroadcast) return;
    const uint16_t c = event.message.command;
    if (c == cmScanLockOut) {
      log_.push_back(clockText(clock_) + " lock out");
      clearEvent(event);
      return;
    }
    if (c != cmScanNext && c != cmScanPrevious) return;
    const bool forward = c == cmScanNext;
    log_.push_back(clockText(clock_) + (forward ? " next " : " previous ") +
                   std::to_string(scanPosition));
    scanPosition = static_cast<int16_t>(scanPosition + (forward ? 1 : -1));
    clearEvent(event);
  }
  int16_t scanPosition = 0;

 private:
  const platform::Clock& clock_;
  ScanLog& log_;
};

// An index of entries (frequency, mode, scan mark), in frequency order.
struct TestEntry {
  int32_t frequency;
  const char* mode;
  uint16_t mark = 0;
};
inline std::unique_ptr<LongKeyCollection> MakeIndex(const std::vector<TestEntry>& entries) {
  auto index = NewFrequencyIndex();
  int16_t record = 0;
  for (const TestEntry& t : entries) {
    IndexEntry e;
    e.Frequency = t.frequency;
    SetLengthPrefixedText(e.ModeName, t.mode);
    e.RecordNumber = record++;
    e.ScanMark = t.mark;
    (void)index->insert(e);
  }
  return index;
}

inline std::vector<uint16_t> ScanMarks(const LongKeyCollection& index) {
  std::vector<uint16_t> marks;
  for (int i = 0; i < index.count(); ++i) marks.push_back(index.itemAt(i)->ScanMark);
  return marks;
}

// The catalogue's marks, 1 for a marked mode.
inline std::vector<int> ModeMarks(const StringKeyCollection* catalogue) {
  std::vector<int> marks;
  for (int i = 0; i < ModeCount(catalogue); ++i)
    marks.push_back(ModeSelectedAt(catalogue, i) ? 1 : 0);
  return marks;
}

}  // namespace pr2250
