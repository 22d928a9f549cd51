// SPDX-License-Identifier: GPL-3.0-or-later
// The squelch on the band's worst habits, fed 20 ms at a time on the fake clock: dips of
// every depth and length (digital silence too) at the start of the capture, after a retune
// and after a step of the noise; silent starts; entries whose floors must not poison each
// other; the quieting of an AM entry, and a station heard there without the AGC.
#include "scan/audio_squelch.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_clock.h"
#include "scan/synthetic_audio.h"

namespace pr2250 {
namespace {

constexpr int kRate = 8000;
constexpr double kNoiseDbfs = -40;
constexpr int64_t kSliceMs = 20;
constexpr double kSilence = -999;  // a dip to digital silence

struct Rig {
  Rig() { squelch.setSettings({true, 6, 1, 0}); }
  // Feeds `ms` of audio made by `make` slice by slice, the clock moving with it; returns
  // the times (ms since the rig began) at which the squelch held.
  std::vector<int64_t> feed(int ms, const std::function<std::vector<int16_t>(int)>& make) {
    std::vector<int64_t> held;
    for (int t = 0; t < ms; t += kSliceMs) {
      clock.advanceMs(kSliceMs);
      source.queue(make(kSliceMs));
      squelch.service();
      if (squelch.holding()) held.push_back(clock.monotonicMs() - origin);
    }
    return held;
  }
  std::vector<int64_t> noise(int ms) {
    return feed(ms, [&](int n) { return audio.noise(n); });
  }
  std::vector<int64_t> dip(double depthDb, int ms) {
    return feed(ms, [&](int n) {
      if (depthDb == kSilence)
        return std::vector<int16_t>(static_cast<size_t>(n * kRate / 1000), 0);
      audio.setNoiseDbfs(noiseDbfs - depthDb);
      std::vector<int16_t> out = audio.noise(n);
      audio.setNoiseDbfs(noiseDbfs);
      return out;
    });
  }
  int64_t now() const { return clock.monotonicMs() - origin; }

  platform::FakeClock clock;
  int64_t origin = clock.monotonicMs();
  platform::FakeAudioSource source{kRate};
  double noiseDbfs = kNoiseDbfs;
  SyntheticAudio audio{kRate, kNoiseDbfs};
  AudioSquelch squelch{source, clock};
};

TEST(AudioSquelchTest, SteadyNoiseIsNoiseWithin3SAfterAnyDip) {
  enum class When {
    kCaptureStart,
    kAfterRetune,
    kAfterStepUp8,
    kAfterStepUp20,
    kAfterStepDown8,
    kAfterStepDown20
  };
  const When whens[] = {When::kCaptureStart,  When::kAfterRetune,    When::kAfterStepUp8,
                        When::kAfterStepUp20, When::kAfterStepDown8, When::kAfterStepDown20};
  const double depths[] = {6, 10, 20, 30, kSilence};
  const int lengths[] = {20, 100, 300, 1000, 3000};
  for (const When when : whens) {
    for (const double depth : depths) {
      for (const int length : lengths) {
        SCOPED_TRACE(testing::Message() << "context " << static_cast<int>(when) << ", dip " << depth
                                        << " dB for " << length << " ms");
        Rig rig;
        rig.squelch.tuned({7'000'000, "USB"});
        if (when != When::kCaptureStart) rig.noise(5000);
        if (when == When::kAfterRetune) rig.squelch.tuned({7'100'000, "USB"});
        const double steps[] = {0, 0, 8, 20, -8, -20};
        const double step = steps[static_cast<int>(when)];
        if (step != 0) {
          rig.noiseDbfs = kNoiseDbfs + step;
          rig.audio.setNoiseDbfs(rig.noiseDbfs);
        }
        std::vector<int64_t> held = rig.dip(depth, length);
        const int64_t dipEnd = rig.now();
        for (const int64_t t : rig.noise(15'000)) held.push_back(t);
        // Held at all is a false hold; what the goal demands is none from 3 s on.
        const int64_t lastAllowed = dipEnd + 3000 + 1000;
        for (const int64_t t : held) EXPECT_LE(t, lastAllowed);
        EXPECT_TRUE(held.empty()) << held.size() << " slices held, first at " << held.front();
      }
    }
  }
}

TEST(AudioSquelchTest, ACaptureThatStartsSilentOrPartlySilentHoldsNothing) {
  // A sound card whose first periods are zeros, whole or in part (a short read padded).
  Rig rig;
  rig.squelch.tuned({7'000'000, "USB"});
  std::vector<int64_t> held = rig.feed(
      1000, [](int n) { return std::vector<int16_t>(static_cast<size_t>(n * kRate / 1000), 0); });
  int slice = 0;
  for (const int64_t t : rig.feed(2000, [&](int n) {
         std::vector<int16_t> out = rig.audio.noise(n);
         if (++slice % 3 == 0)
           std::fill(out.begin() + static_cast<long>(out.size()) / 2, out.end(), 0);
         return out;
       })) {
    held.push_back(t);
  }
  for (const int64_t t : rig.noise(10'000)) held.push_back(t);
  EXPECT_TRUE(held.empty());
  EXPECT_NEAR(rig.squelch.levelAboveFloorDb().value_or(99), 0, 3);
}

TEST(AudioSquelchTest, ANewEntryStartsFromTheBandsFloorThroughItsFilter) {
  // Given a 30 dB dip left on one entry's floor, a new entry still hears the band's noise
  // as noise, and a tone as a signal from the end of the settle time.
  Rig rig;
  rig.squelch.tuned({7'000'000, "USB"}, {false, 3});
  rig.noise(3000);
  rig.squelch.tuned({7'100'000, "USB"}, {false, 3});
  rig.dip(30, 3000);
  rig.squelch.tuned({7'200'000, "USB"}, {false, 3});
  EXPECT_TRUE(rig.noise(5000).empty());
  rig.squelch.tuned({7'300'000, "USB"}, {false, 3});
  const std::vector<int64_t> held = rig.feed(2000, [&](int n) { return rig.audio.tone(n, 10); });
  ASSERT_FALSE(held.empty());
  EXPECT_LE(held.front() - (rig.now() - 2000), AudioSquelch::kSettleMs + 100);
}

TEST(AudioSquelchTest, AToneOnAirWhenListeningBeginsIsHeardNotTakenForTheNoise) {
  // Given a beat note on the entry from the capture's first sample on, the floor is the
  // noise beside it, and the tone holds on every visit.
  for (const double snrDb : {6.0, 10.0, 20.0}) {
    SCOPED_TRACE(snrDb);
    Rig rig;
    const auto tone = [&](int n) { return rig.audio.tone(n, snrDb); };
    rig.feed(3000, tone);
    for (int visit = 0; visit < 3; ++visit) {
      rig.squelch.tuned({7'000'000, "USB"});
      EXPECT_FALSE(rig.feed(3000, tone).empty()) << "visit " << visit;
      rig.squelch.tuned({7'100'000, "USB"});
      rig.noise(2000);
    }
  }
}

TEST(AudioSquelchTest, AnAmEntryHoldsWhileACarrierQuietsTheAudio) {
  Rig rig;
  rig.squelch.tuned({6'000'000, "AM"}, {true, 3});
  rig.noise(3000);
  EXPECT_FALSE(rig.squelch.holding());
  rig.noiseDbfs = kNoiseDbfs - 10;
  rig.audio.setNoiseDbfs(rig.noiseDbfs);
  const std::vector<int64_t> held = rig.noise(5000);
  ASSERT_FALSE(held.empty());
  EXPECT_LE(held.front() - (rig.now() - 5000), 400);
  rig.noiseDbfs = kNoiseDbfs;
  rig.audio.setNoiseDbfs(rig.noiseDbfs);
  rig.noise(1000);
  EXPECT_FALSE(rig.squelch.holding()) << "the carrier's end ends the hold after the hang time";
}

TEST(AudioSquelchTest, AnAmStationHeardWithoutTheAgcEndsItsHoldWhenItEnds) {
  Rig rig;
  rig.squelch.tuned({6'000'000, "AM"}, {true, 3});
  rig.noise(3000);
  // Without the AGC a carrier lifts the envelope detector's noise some 5 dB instead of
  // quieting it; the speech on it stands well over the margin.
  rig.audio.setNoiseDbfs(kNoiseDbfs + 5);
  const std::vector<int16_t> station = rig.audio.speech(10'000, 15);
  size_t next = 0;
  const std::vector<int64_t> held = rig.feed(10'000, [&](int ms) {
    const auto n = static_cast<size_t>(ms * kRate / 1000);
    std::vector<int16_t> slice(station.begin() + static_cast<long>(next),
                               station.begin() + static_cast<long>(next + n));
    next += n;
    return slice;
  });
  ASSERT_FALSE(held.empty());
  rig.audio.setNoiseDbfs(kNoiseDbfs);
  const int64_t end = rig.now();
  for (const int64_t t : rig.noise(5000)) {
    EXPECT_LE(t, end + 1000 + 200) << "the hiss back at its level is no carrier's quieting";
  }
}

struct HoldLog : HoldListener {
  void holdStarted(const HoldInfo& hold) override { started.push_back(hold); }
  void holdGoesOn(const HoldInfo& hold) override { latest = hold; }
  void holdEnded(const HoldInfo& hold, HoldEnd why) override { ended.emplace_back(hold, why); }
  std::vector<HoldInfo> started;
  std::optional<HoldInfo> latest;
  std::vector<std::pair<HoldInfo, HoldEnd>> ended;
};

TEST(AudioSquelchTest, TheListenerIsToldOfEachHoldItsTimesLevelsAndWhyItEnded) {
  enum class Then { kQuiet, kStep, kLockOut, kMaxHold, kLeave };
  const struct {
    Then then;
    HoldEnd why;
  } cases[] = {{Then::kQuiet, HoldEnd::Quiet},
               {Then::kStep, HoldEnd::Left},
               {Then::kLockOut, HoldEnd::LockedOut},
               {Then::kMaxHold, HoldEnd::MaxHold},
               {Then::kLeave, HoldEnd::Left}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.why));
    Rig rig;
    HoldLog log;
    rig.squelch.setListener(&log);
    rig.squelch.setSettings({true, 6, 1, static_cast<int16_t>(c.then == Then::kMaxHold ? 2 : 0)});
    rig.squelch.tuned({7'000'000, "USB"}, {}, "Volmet");
    rig.noise(3000);
    const int64_t toneUtc = rig.clock.utcMs();
    const int toneMs = c.then == Then::kMaxHold ? 4000 : 1500;
    rig.feed(toneMs, [&](int n) { return rig.audio.tone(n, 20); });
    ASSERT_EQ(log.started.size(), 1u);
    const HoldInfo& start = log.started.front();
    EXPECT_EQ(start.entry, (ScanEntryKey{7'000'000, "USB"}));
    EXPECT_EQ(start.comment, "Volmet");
    EXPECT_NEAR(start.startUtcMs, toneUtc, 300);
    ASSERT_TRUE(log.latest || c.then == Then::kMaxHold);
    if (c.then == Then::kQuiet) rig.noise(2000);
    if (c.then == Then::kStep) rig.squelch.tuned({7'100'000, "USB"});
    if (c.then == Then::kLockOut) rig.squelch.lockedOut();
    if (c.then == Then::kLeave) rig.squelch.leave();
    if (c.then == Then::kMaxHold) rig.squelch.holdAtTick();
    rig.noise(2000);
    ASSERT_EQ(log.ended.size(), 1u);
    const auto& [end, why] = log.ended.front();
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(end.startUtcMs, start.startUtcMs);
    const int64_t expectedEnd = c.then == Then::kQuiet     ? end.lastSignalUtcMs + 1000
                                : c.then == Then::kMaxHold ? start.startUtcMs + 2000
                                                           : toneUtc + toneMs;
    EXPECT_NEAR(end.nowUtcMs, expectedEnd, 30);
    EXPECT_NEAR(end.lastSignalUtcMs, std::min(end.nowUtcMs, toneUtc + toneMs), 300);
    EXPECT_GE(end.peakAboveFloorDb, 15);
    EXPECT_GT(end.meanAboveFloorDb, 15) << "the tone's level, not the noise of the hang after it";
    EXPECT_LE(end.meanAboveFloorDb, end.peakAboveFloorDb);
    EXPECT_NEAR(end.floorDb, start.floorDb, 3);
    EXPECT_EQ(log.started.size(), 1u) << "no second hold from the noise after";
  }
}

TEST(AudioSquelchTest, ASecondSignalOnOneVisitIsAHoldFromItsOwnStart) {
  Rig rig;
  HoldLog log;
  rig.squelch.setListener(&log);
  rig.squelch.setSettings({true, 6, 1, 4});
  rig.squelch.tuned({7'000'000, "USB"}, {}, "Volmet");
  rig.noise(3000);
  rig.feed(1000, [&](int n) { return rig.audio.tone(n, 20); });
  rig.noise(2000);
  ASSERT_EQ(log.ended.size(), 1u);
  const int64_t secondUtc = rig.clock.utcMs();
  rig.feed(2500, [&](int n) { return rig.audio.tone(n, 20); });
  ASSERT_EQ(log.started.size(), 2u);
  EXPECT_NEAR(log.started[1].startUtcMs, secondUtc, 300);
  EXPECT_TRUE(rig.squelch.holding()) << "the maximum hold counts from the second start";
  rig.noise(2000);
  ASSERT_EQ(log.ended.size(), 2u);
  EXPECT_EQ(log.ended[1].second, HoldEnd::Quiet);
  EXPECT_EQ(log.ended[1].first.startUtcMs, log.started[1].startUtcMs);
}

}  // namespace
}  // namespace pr2250
