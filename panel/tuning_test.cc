// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning the control panel by keys and the wheel: the step keys and their range,
// continuous tuning and the wheel's notches at the frame rate, the key that stops a run,
// and the idle work during one.
#include <gtest/gtest.h>

#include "panel/control_panel.h"
#include "panel/control_panel_fixture.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

TEST_F(ControlPanelTest, StepKeysTuneByTheirStepWithinTheRange) {
  const struct {
    uint16_t key;
    int32_t from;
    int32_t to;  // -1: refused
  } cases[] = {
      {kb::kIns, 10'000'000, 10'000'500},
      {kb::kDel, 10'000'000, 9'999'500},
      {kb::kHome, 10'000'000, 10'000'100},
      {kb::kEnd, 10'000'000, 9'999'900},
      {kb::kPgUp, 10'000'000, 10'000'010},
      {kb::kPgDn, 10'000'000, 9'999'990},
      {kb::kIns, 29'999'490, 29'999'990},
      {kb::kIns, 29'999'491, -1},
      {kb::kPgUp, 29'999'990, -1},
      {kb::kPgDn, 0, -1},
      {kb::kPgDn, 10, 0},
      {kb::kDel, 499, -1},
      {kb::kEnd, 100, 0},
  };
  for (const auto& c : cases) {
    startAt(c.from);
    key(c.key);
    if (c.to < 0) {
      EXPECT_EQ(shownFrequency(), c.from) << c.key << " " << c.from;
      EXPECT_TRUE(frames().empty()) << c.key << " " << c.from;
    } else {
      EXPECT_EQ(shownFrequency(), c.to) << c.key << " " << c.from;
      EXPECT_EQ(frames(), std::vector<Frame>{defaultFrameAt(c.to)}) << c.key << " " << c.from;
    }
  }
}

TEST_F(ControlPanelTest, StepKeysWorkWhicheverControlHasTheFocus) {
  for (toolkit::View* v : {static_cast<toolkit::View*>(panel->modeCluster()),
                           static_cast<toolkit::View*>(panel->filterCluster()),
                           static_cast<toolkit::View*>(panel->agcCluster())}) {
    startAt(10'000'000);
    focusByTab(v);
    key(kb::kHome);
    EXPECT_EQ(sentFrequencies(), std::vector<int32_t>{10'000'100});
  }
}

TEST_F(ControlPanelTest, ContinuousTuningStopsAtTheTopOfTheRange) {
  const struct {
    int32_t from;
    int digit;
    char key;
    std::vector<int32_t> sent;
  } cases[] = {
      {29'999'970, 1, '+', {29'999'980, 29'999'990}},
      {29'999'985, 1, '+', {}},
      {29'999'990, 7, '+', {}},
      {29'999'970, 6, '+', {29'999'980, 29'999'990}},
      {30, 1, '-', {20, 10, 0}},
      {29'999'500, 2, '+', {29'999'600, 29'999'700, 29'999'800, 29'999'900}},
      {3'000, 3, '-', {2'000, 1'000, 0}},
      {29'960'000, 4, '+', {29'970'000, 29'980'000, 29'990'000}},
  };
  for (const auto& c : cases) {
    startAt(c.from);
    panel->frequencyReadout()->cursorDigit = static_cast<int16_t>(c.digit);
    keys(std::string(1, c.key));
    EXPECT_EQ(sentFrequencies(), c.sent) << c.from;
    EXPECT_EQ(shownFrequency(), c.sent.empty() ? c.from : c.sent.back()) << c.from;
  }
}

TEST_F(ControlPanelTest, ContinuousTuningRunsToTheLimitAtTheFrameRate) {
  startAt(29'999'000);
  const int64_t start = clock.monotonicMs();
  recorder.writeTimes.clear();
  key(kb::kGrayPlus);
  const std::vector<int32_t> sent = sentFrequencies();
  ASSERT_EQ(sent.size(), 99u);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], 29'999'010 + 10 * int32_t(i));
  EXPECT_EQ(shownFrequency(), 29'999'990);
  // 50 frames a second: each frame goes at the deadline a frame time after the one before.
  ASSERT_EQ(recorder.writeTimes.size(), 99u);
  EXPECT_EQ(recorder.writeTimes.back() - start, 99 * kFrameMs);
  for (size_t i = 1; i < recorder.writeTimes.size(); ++i) {
    EXPECT_EQ(recorder.writeTimes[i] - recorder.writeTimes[i - 1], kFrameMs) << i;
  }
}

// Given a run of 99 steps, the panel should wait in the loop once per frame, until each
// frame's deadline: neither spinning between deadlines nor skipping a step.
TEST_F(ControlPanelTest, ContinuousTuningWaitsInTheLoopOncePerFrame) {
  startAt(29'999'000);
  int waits = 0;
  input.whileWaiting = [&] { ++waits; };
  key(kb::kGrayPlus);
  EXPECT_EQ(sentFrequencies().size(), 99u);
  EXPECT_GE(waits, 99);
  EXPECT_LE(waits, 101);
}

TEST_F(ControlPanelTest, CoarseStepsPauseHalfASecondUnlessAKeyArrives) {
  startAt(10'000'000);
  panel->frequencyReadout()->cursorDigit = 3;
  const int64_t start = clock.monotonicMs();
  input.keyAt(start + 1'250, kb::kF1);
  key(kb::kGrayPlus);
  // Steps at 0, 500 and 1,000 ms; the key ends the third pause at 1,250 ms.
  EXPECT_EQ(sentFrequencies(), (std::vector<int32_t>{10'001'000, 10'002'000, 10'003'000}));
  EXPECT_EQ(clock.monotonicMs() - start, 1'250);
}

TEST_F(ControlPanelTest, TheKeyThatStopsARunStopsTheReceiverWithinOneFrame) {
  // Given a run at 10 Hz steps and a key that arrives during frame N, should send at
  // most one more frame, and the readout should show the last frame's frequency.
  for (int n : {1, 7, 40}) {
    startAt(10'000'000);
    const int64_t start = clock.monotonicMs();
    const int64_t keyAt = start + n * kFrameMs + kFrameMs / 2;
    input.keyAt(keyAt, kb::kF1);
    recorder.writeTimes.clear();
    key(kb::kGrayPlus);
    const std::vector<int32_t> sent = sentFrequencies();
    ASSERT_FALSE(sent.empty());
    int after = 0;
    for (int64_t t : recorder.writeTimes) after += t >= keyAt;
    EXPECT_LE(after, 1) << n;
    EXPECT_LE(recorder.writeTimes.back() - keyAt, kFrameMs) << n;
    EXPECT_EQ(sent.size(), static_cast<size_t>(n + 1)) << n;
    EXPECT_EQ(shownFrequency(), sent.back()) << n;
    for (size_t i = 1; i < recorder.writeTimes.size(); ++i) {
      EXPECT_EQ(recorder.writeTimes[i] - recorder.writeTimes[i - 1], kFrameMs);
    }
  }
}

// Given notches that arrive all at once, each should go out in a frame of its own, one
// frame time after the one before as in continuous tuning, and a key behind them should
// act after the last.
TEST_F(ControlPanelTest, EachWheelNotchSendsAFrameOfItsOwnAtTheFrameRate) {
  startAt(10'000'000);
  recorder.writeTimes.clear();
  const toolkit::Point hundreds{kReadoutAt.x + 9, kReadoutAt.y + 1};
  for (int i = 0; i < 5; ++i) script.wheel(hundreds, 1);
  script.wheel(hundreds, -1);
  script.type("1");
  const int64_t start = clock.monotonicMs();
  run();
  EXPECT_EQ(sentFrequencies(), (std::vector<int32_t>{10'000'100, 10'000'200, 10'000'300, 10'000'400,
                                                     10'000'500, 10'000'400}));
  EXPECT_TRUE(panel->entryActive()) << "the digit came after the notches";
  EXPECT_EQ(shownFrequency(), 1'000);
  ASSERT_EQ(recorder.writeTimes.size(), 6u);
  EXPECT_LE(recorder.writeTimes.front() - start, kFrameMs);
  for (size_t i = 1; i < recorder.writeTimes.size(); ++i) {
    EXPECT_EQ(recorder.writeTimes[i] - recorder.writeTimes[i - 1], kFrameMs) << i;
  }
}

// Given a typed entry, a notch over the readout should end it as a step key does: the
// typed value goes out, then the step from it.
TEST_F(ControlPanelTest, AWheelNotchEndsATypedEntryAndStepsFromIt) {
  startAt(10'000'000);
  type("145");
  script.wheel({kReadoutAt.x + 7, kReadoutAt.y + 1}, 1);
  run();
  EXPECT_EQ(sentFrequencies(), (std::vector<int32_t>{145'000, 146'000}));
  EXPECT_FALSE(panel->entryActive());
  type("7");
  EXPECT_EQ(shownFrequency(), 7'000) << "a new entry";
}

TEST_F(ControlPanelTest, TheIdleWorkGoesOnDuringARun) {
  // The application's idle callback stands for the clock and the scan tick.
  struct CountingApp : toolkit::Application {
    using Application::Application;
    void idle() override { ++idles; }
    int idles = 0;
  };
  app.reset();
  auto counting = std::make_unique<CountingApp>(toolkit::Environment{screen, input, clock});
  CountingApp* raw = counting.get();
  app = std::move(counting);
  panel = app->desktop()->insert(std::make_unique<ControlPanel>(
      link, [this] { return receiverAddress; }, lastSent, recordBuffer, databaseDialog));
  startAt(29'999'000);
  const int before = raw->idles;
  key(kb::kGrayPlus);
  EXPECT_GE(raw->idles - before, 99);
}

}  // namespace
}  // namespace pr2250
