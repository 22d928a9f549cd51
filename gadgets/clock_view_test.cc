// SPDX-License-Identifier: GPL-3.0-or-later
// The clock gadget: the time shown and when it is redrawn, the scan tick's timing,
// the timer's start and stop, and the event loop waking just after each second.
#include "gadgets/clock_view.h"

#include <gtest/gtest.h>

#include "gadgets/test_gadget_app.h"
#include "platform/toolkit/dialog.h"

namespace pr2250 {
namespace {

class ClockViewTest : public ::testing::Test {
 protected:
  // The clock's cells on an 80 x 25 screen.
  std::string shownClock() {
    app.flushScreen();
    return env.screen.text(71, 0, 9);
  }
  // Calls Update once per second for `seconds` seconds.
  void runSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      env.clock.advanceMs(1000);
      app.clockView->Update();
    }
  }
  void startAt(const platform::LocalDateTime& t) {
    env.clock.setLocal(t);
    app.clockView->Update();
  }

  toolkit::HeadlessEnvironment env;
  GadgetApp app{env};
  TickRecorder* recorder = app.desktop()->insert(std::make_unique<TickRecorder>(env.clock));
  ClockView& clock = *app.clockView;
};

TEST_F(ClockViewTest, ShowsNineBlanksUntilTheFirstUpdate) {
  EXPECT_EQ(shownClock(), "         ");
  EXPECT_TRUE(clock.lastShown().isNever());
  EXPECT_TRUE(clock.lastTick().isNever());
  EXPECT_EQ(clock.tickInterval(), 0);
  env.clock.setLocal(timeOfDay(7, 4, 9, 50));
  app.clockView->Update();
  EXPECT_EQ(shownClock(), "07:04:09 ");
}

TEST_F(ClockViewTest, FormatsHoursMinutesAndSecondsWithTwoDigitsEach) {
  struct Case {
    uint16_t h, m, s;
    const char* text;
  };
  for (const Case& c : {Case{7, 4, 9, "07:04:09"}, Case{0, 0, 0, "00:00:00"},
                        Case{9, 5, 3, "09:05:03"}, Case{23, 59, 59, "23:59:59"}}) {
    EXPECT_EQ(clock.FormatTime(c.h, c.m, c.s), c.text);
  }
}

TEST_F(ClockViewTest, ShowsMidnight) {
  startAt(timeOfDay(23, 59, 59, 90));
  EXPECT_EQ(shownClock(), "23:59:59 ");
  env.clock.advanceMs(100);
  clock.Update();
  EXPECT_EQ(shownClock(), "00:00:00 ");
}

TEST_F(ClockViewTest, RedrawsOncePerSecondOnly) {
  startAt(timeOfDay(10, 0, 0, 0));
  const uint64_t before = app.drawRequestCount();
  for (int i = 0; i < 99; ++i) {
    env.clock.advanceMs(10);
    clock.Update();
  }
  EXPECT_EQ(app.drawRequestCount(), before) << "still 10:00:00";
  env.clock.advanceMs(10);
  clock.Update();
  clock.Update();
  EXPECT_EQ(app.drawRequestCount(), before + 1);
  EXPECT_EQ(clock.timeText(), "10:00:01");
}

TEST_F(ClockViewTest, ATickRedrawsOnlyTheClocksCells) {
  startAt(timeOfDay(10, 0, 0, 0));
  app.flushScreen();
  env.clock.advanceMs(1000);
  clock.Update();
  EXPECT_EQ(shownClock(), "10:00:01 ");
  const toolkit::Point at = clock.makeGlobal({0, 0});
  const std::vector<toolkit::HeadlessScreen::DamagedRow> clockCells{
      {at.y, {at.x, at.x + clock.size().x}}};
  EXPECT_EQ(env.screen.lastDamage(), clockCells);
}

TEST_F(ClockViewTest, ShowsAClockSetByWholeMinutesAtOnce) {
  startAt(timeOfDay(10, 0, 0));
  env.clock.setLocal(timeOfDay(10, 5, 0));
  clock.Update();
  EXPECT_EQ(clock.timeText(), "10:05:00");
}

// Given an interval set at a time of day, should tick at once and then at these times.
TEST_F(ClockViewTest, TicksAtOnceThenEveryIntervalAcrossMinuteHourAndMidnight) {
  struct Case {
    int16_t interval;
    platform::LocalDateTime start;
    int seconds;
    std::vector<std::string> ticks;
  };
  const Case cases[] = {
      {0, timeOfDay(10, 15, 58), 60, {}},
      {5, timeOfDay(10, 15, 58), 10, {"10:15:58", "10:16:03", "10:16:08"}},
      {7, timeOfDay(10, 15, 49), 14, {"10:15:49", "10:15:56", "10:16:03"}},
      {15, timeOfDay(23, 59, 50), 30, {"23:59:50", "00:00:05", "00:00:20"}},
      {3, timeOfDay(10, 59, 58), 4, {"10:59:58", "11:00:01"}},
      {-4, timeOfDay(10, 0, 0), 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    clock.stopScanTimer();
    recorder->ticks.clear();
    env.clock.setLocal(c.start);
    clock.startScanTimer(c.interval);
    clock.Update();
    runSeconds(c.seconds);
    EXPECT_EQ(recorder->ticks, c.ticks);
  }
}

TEST_F(ClockViewTest, TicksOnceEvenWhenUpdateRunsManyTimesASecond) {
  startAt(timeOfDay(10, 0, 0));
  clock.startScanTimer(2);
  for (int i = 0; i < 500; ++i) {
    env.clock.advanceMs(10);
    clock.Update();
  }
  EXPECT_EQ(recorder->ticks, (std::vector<std::string>{"10:00:00", "10:00:02", "10:00:04"}));
}

TEST_F(ClockViewTest, StopThenStartTicksAtTheFirstUpdateThenEveryInterval) {
  startAt(timeOfDay(10, 0, 0));
  clock.startScanTimer(5);
  clock.Update();
  runSeconds(3);
  clock.stopScanTimer();
  EXPECT_TRUE(clock.lastTick().isNever());
  EXPECT_EQ(clock.tickInterval(), 0);
  runSeconds(4);
  clock.startScanTimer(12);
  clock.Update();
  runSeconds(24);
  EXPECT_EQ(recorder->ticks,
            (std::vector<std::string>{"10:00:00", "10:00:07", "10:00:19", "10:00:31"}));
}

// Given a start part-way through a second, the first interval should still be exactly
// the interval, counted from the first tick; across midnight too.
TEST_F(ClockViewTest, TheFirstIntervalIsExactlyTheIntervalFromTheFirstTick) {
  for (const platform::LocalDateTime& start :
       {timeOfDay(10, 15, 59, 90), timeOfDay(23, 59, 59, 50), timeOfDay(10, 0, 0, 1)}) {
    SCOPED_TRACE(start.hundredths);
    std::vector<int64_t> tickMs;
    recorder->onTick = [&] { tickMs.push_back(env.clock.monotonicMs()); };
    clock.stopScanTimer();
    env.clock.setLocal(start);
    clock.startScanTimer(2);
    const int64_t startMs = env.clock.monotonicMs();
    for (int i = 0; i < 500; ++i) {
      clock.Update();
      env.clock.advanceMs(10);
    }
    EXPECT_EQ(tickMs, (std::vector<int64_t>{startMs, startMs + 2000, startMs + 4000}));
  }
}

// Given a tick moved to a chosen instant, should tick then, and a whole interval after.
TEST_F(ClockViewTest, ANextTickSetElsewhereRestartsTheInterval) {
  startAt(timeOfDay(10, 0, 0));
  std::vector<int64_t> tickMs;
  recorder->onTick = [&] { tickMs.push_back(env.clock.monotonicMs()); };
  const int64_t start = env.clock.monotonicMs();
  clock.startScanTimer(3);
  for (int tenth = 0; tenth <= 100; ++tenth) {
    if (tenth == 15) clock.setNextTickMs(start + 1700);  // sooner than due
    if (tenth == 40) clock.setNextTickMs(start + 6200);  // later than due
    clock.Update();
    env.clock.advanceMs(100);
  }
  EXPECT_EQ(tickMs, (std::vector<int64_t>{start, start + 1700, start + 6200, start + 9200}));
  clock.stopScanTimer();
  clock.setNextTickMs(start);
  clock.Update();
  EXPECT_EQ(tickMs.size(), 4u) << "no tick without an interval";
}

TEST_F(ClockViewTest, StartWhileRunningKeepsTheLastTick) {
  startAt(timeOfDay(10, 0, 0));
  clock.startScanTimer(5);
  clock.Update();
  runSeconds(2);
  clock.startScanTimer(10);
  runSeconds(10);
  EXPECT_EQ(recorder->ticks, (std::vector<std::string>{"10:00:00", "10:00:10"}));
}

TEST_F(ClockViewTest, StopBeforeAnyStartIsHarmless) {
  clock.stopScanTimer();
  startAt(timeOfDay(10, 0, 0));
  runSeconds(20);
  EXPECT_TRUE(recorder->ticks.empty());
}

// Given a receiver that stops the timer on a tick, the next start should tick at once.
TEST_F(ClockViewTest, StopDuringTheTickLeavesTheLastTickAtNever) {
  startAt(timeOfDay(10, 0, 0));
  recorder->onTick = [&] { clock.stopScanTimer(); };
  clock.startScanTimer(5);
  clock.Update();
  EXPECT_TRUE(clock.lastTick().isNever());
  recorder->onTick = nullptr;
  env.clock.advanceMs(1000);
  clock.startScanTimer(5);
  clock.Update();
  EXPECT_EQ(recorder->ticks, (std::vector<std::string>{"10:00:00", "10:00:01"}));
}

// Given a running scan, setting the time of day back an hour and then forward 13 hours
// should neither stop the ticks nor hurry them: they keep coming every dwell time.
TEST_F(ClockViewTest, SettingTheClockEitherWayKeepsTheTicksComingEveryDwellTime) {
  startAt(timeOfDay(10, 0, 0));
  std::vector<int64_t> tickMs;
  recorder->onTick = [&] { tickMs.push_back(env.clock.monotonicMs()); };
  clock.startScanTimer(3);
  clock.Update();
  const int64_t start = env.clock.monotonicMs();
  for (int tenth = 1; tenth <= 300; ++tenth) {
    env.clock.advanceMs(100);
    if (tenth == 50) env.clock.setLocal(timeOfDay(9, 0, 5));     // the end of summer time
    if (tenth == 170) env.clock.setLocal(timeOfDay(22, 0, 17));  // forward 13 hours
    clock.Update();
  }
  ASSERT_EQ(tickMs.size(), 11u) << "a tick at the start, then every 3 s for 30 s";
  for (size_t i = 0; i < tickMs.size(); ++i) EXPECT_EQ(tickMs[i] - start, 3000 * int64_t(i)) << i;
}

// The event loop as the console runs it: sleeping until the deadline, then idle.
class ClockLoopTest : public ClockViewTest {
 protected:
  // Starts the wall clock about `phaseMs` into 10:00:00, its seconds beginning
  // phaseMs % 10 ms past a multiple of ten on the monotonic clock.
  void startClockAt(int phaseMs) {
    env.clock.advanceMs(phaseMs % 10);
    env.clock.setLocal(timeOfDay(10, 0, 0, phaseMs / 10));
    secondStartMs = env.clock.monotonicMs() - phaseMs / 10 * 10;
    app.afterIdle = [this] { checkShownTimeIsCurrent(); };
  }
  // Runs the loop for `ms` of fake time; returns the number of wake-ups.
  int runLoopFor(int64_t ms) {
    const int64_t until = env.clock.monotonicMs() + ms;
    int wakes = 0;
    while (env.clock.monotonicMs() < until) {
      toolkit::Event event;
      app.getEvent(event);
      ++wakes;
    }
    return wakes;
  }
  void checkShownTimeIsCurrent() {
    const platform::LocalDateTime t = env.clock.localNow();
    EXPECT_EQ(clock.timeText(), clock.FormatTime(t.hour, t.minute, t.second));
    if (clock.timeText() == lastText) return;
    lastText = clock.timeText();
    latenessMs.push_back(static_cast<int>((env.clock.monotonicMs() - secondStartMs) % 1000));
  }
  int64_t secondStartMs = 0;
  std::string lastText;
  std::vector<int> latenessMs;
};

TEST_F(ClockLoopTest, WakesJustAfterEachSecondAndOnlyThen) {
  for (int phase : {0, 3, 370, 999, 505}) {
    SCOPED_TRACE(phase);
    startClockAt(phase);
    const int learningWakes = runLoopFor(3000);
    EXPECT_LE(learningWakes, 3 + 6) << "a few extra wake-ups while learning";
    latenessMs.clear();
    EXPECT_EQ(runLoopFor(10'000), 10);
    EXPECT_EQ(latenessMs.size(), 10u);
    for (int late : latenessMs) EXPECT_LE(late, SecondBoundary::kSettledWidthMs);
  }
}

TEST_F(ClockLoopTest, RelearningAfterAMinuteCostsOnlyAFewWakeUps) {
  startClockAt(370);
  const int wakes = runLoopFor(180'000);
  EXPECT_LE(wakes, 180 + 4 * 6);
  ASSERT_EQ(latenessMs.size(), 181u) << "the first time shown, then every second";
  for (size_t i = 1; i < latenessMs.size(); ++i) EXPECT_LE(latenessMs[i], 10) << i;
}

TEST_F(ClockLoopTest, ShowsTheTimeOnTheTopRowWhileTheLoopRuns) {
  startClockAt(0);
  runLoopFor(2500);
  app.flushScreen();
  EXPECT_EQ(env.screen.text(71, 0, 9), "10:00:02 ");
}

TEST_F(ClockLoopTest, TicksInsideAModalDialog) {
  startClockAt(250);
  auto dialog = std::make_unique<toolkit::Dialog>(toolkit::Rect{10, 5, 40, 15}, "SCAN");
  toolkit::Dialog* running = dialog.get();
  auto* inner = dialog->insert(std::make_unique<TickRecorder>(env.clock));
  inner->onTick = [&] {
    if (inner->ticks.size() == 3) running->endModal(toolkit::cmCancel);
  };
  clock.startScanTimer(4);
  app.desktop()->execView(dialog);
  EXPECT_EQ(inner->ticks, (std::vector<std::string>{"10:00:00", "10:00:04", "10:00:08"}));
}

TEST_F(ClockLoopTest, WakesForEachTickAcrossAClockSetBack) {
  startClockAt(250);
  std::vector<int64_t> tickMs;
  recorder->onTick = [&] { tickMs.push_back(env.clock.monotonicMs()); };
  clock.startScanTimer(2);
  runLoopFor(5000);
  env.clock.setLocal(timeOfDay(9, 0, 4, 25));
  runLoopFor(5000);
  ASSERT_GE(tickMs.size(), 5u);
  for (size_t i = 1; i < tickMs.size(); ++i) {
    EXPECT_EQ(tickMs[i] - tickMs[i - 1], 2000) << i;
  }
}

TEST_F(ClockLoopTest, WakesAtOnceWhenTheTimeShownIsStale) {
  startClockAt(0);
  clock.Update();
  env.clock.advanceMs(1500);
  EXPECT_EQ(clock.nextUpdateMs(), env.clock.monotonicMs());
}

}  // namespace
}  // namespace pr2250
