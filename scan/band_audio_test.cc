// SPDX-License-Identifier: GPL-3.0-or-later
// The band audio the listening scan is measured on: the hiss has the band's level
// through every IF filter and detector, a steady station its signal-to-noise ratio, the
// AGC holds a strong signal 10 dB over the hiss and quiets the hiss under a carrier,
// giving it back at its recovery rate, dips are as deep as asked, crashes come as often
// and as long as asked, CW keys at its speed, and a seed gives the same audio again.
#include "scan/band_audio.h"

#include <gtest/gtest.h>

namespace pr2250::band {
namespace {

constexpr int kRate = 16000;

// The mean power in the speech band, dBFS.
double levelDbfs(const std::vector<int16_t>& audio) {
  Filter f = speechBand(kRate);
  double sum = 0;
  for (const int16_t s : audio) {
    const double y = f.run(s / 32768.0);
    sum += y * y;
  }
  return 10 * std::log10(sum / static_cast<double>(audio.size()));
}

BandEntry steady(Emission emission, double snrDb, bool am = false) {
  BandEntry e;
  e.am = am;
  e.emission = emission;
  e.snrDb = snrDb;
  return e;
}

// The level of [fromMs, toMs) of one entry's audio.
double levelOf(const BandConditions& band, const BandEntry& entry, int64_t fromMs, int64_t toMs) {
  BandReceiver receiver(kRate, band, {entry}, toMs, 5);
  receiver.next(fromMs);
  return levelDbfs(receiver.next(toMs - fromMs));
}

TEST(BandAudioTest, TheHissHasTheBandsLevelThroughEveryFilterAndDetector) {
  struct Case {
    bool am;
    uint16_t filter;
    double dbfs;
  };
  const Case cases[] = {
      {false, 0, -40}, {false, 1, -40}, {false, 2, -50}, {false, 3, -30}, {true, 3, -40}};
  for (const Case& c : cases) {
    BandConditions band;
    band.noiseDbfs = c.dbfs;
    band.filter = c.filter;
    BandEntry entry;
    entry.am = c.am;
    EXPECT_NEAR(levelOf(band, entry, 500, 10'500), c.dbfs, 0.5)
        << "filter " << c.filter << (c.am ? " AM" : "");
  }
}

TEST(BandAudioTest, ASteadyStationHasItsSignalToNoiseRatio) {
  // 10 dB over -40 dBFS of hiss: -30 dBFS of signal beside it.
  const double expected = 10 * std::log10(std::pow(10, -4.0) + std::pow(10, -3.0));
  for (const Emission e : {Emission::kBeatNote, Emission::kRtty, Emission::kFax}) {
    EXPECT_NEAR(levelOf({}, steady(e, 10), 500, 5'500), expected, 0.5) << static_cast<int>(e);
  }
}

TEST(BandAudioTest, TheAgcHoldsAStrongSignalTenDecibelsOverTheHiss) {
  BandConditions agc;
  agc.agc = true;
  // The hiss's whole power to 4 kHz is 1.7 dB over its speech band's.
  const double held = levelOf(agc, steady(Emission::kBeatNote, 25), 500, 5'500);
  EXPECT_NEAR(held, -40 + 1.7 + 10, 1.5);
  EXPECT_NEAR(levelOf({}, steady(Emission::kBeatNote, 25), 500, 5'500), -15, 0.5);
}

TEST(BandAudioTest, UnderTheAgcACarrierQuietsTheHissWhichComesBackAt20DecibelsASecond) {
  BandEntry carrier = steady(Emission::kDeadCarrier, 30, true);
  carrier.schedule = {Schedule::Kind::kPeriodic, 3'000, 3'000, 0};
  BandConditions agc;
  agc.agc = true;
  // 30 dB over the IF's noise is 20 dB over where the AGC acts; the hiss under the
  // carrier lies some 15 dB under an empty channel's.
  EXPECT_LT(levelOf(agc, carrier, 1'000, 3'000), -52);
  EXPECT_LT(levelOf(agc, carrier, 3'100, 3'300), -45);
  EXPECT_NEAR(levelOf(agc, carrier, 4'200, 6'000), -40, 1);
  // Without the AGC the carrier makes the hiss louder, not quieter.
  EXPECT_GT(levelOf({}, carrier, 1'000, 3'000), -38);
}

TEST(BandAudioTest, DipsAreAsDeepAsAskedAndDropoutsAreDigitalSilence) {
  BandConditions band;
  band.dipAtStepChance = 1;
  band.dipLengthsMs = {1'000};
  for (const double depth : {6.0, 20.0, std::numeric_limits<double>::infinity()}) {
    band.dipDepthDb = depth;
    BandReceiver receiver(kRate, band, {BandEntry{}}, 2'000, 5);
    receiver.tune(0);  // the dip starts within 200 ms of the step
    receiver.next(300);
    const std::vector<int16_t> dipped = receiver.next(700);
    if (std::isinf(depth)) {
      EXPECT_TRUE(std::all_of(dipped.begin(), dipped.end(), [](int16_t s) { return s == 0; }));
    } else {
      EXPECT_NEAR(levelDbfs(dipped), -40 - depth, 0.7) << depth;
    }
  }
}

TEST(BandAudioTest, CrashesComeTwelveAMinuteOfTenOneHundredAndThreeHundredMs) {
  BandConditions band;
  band.crashesPerMinute = 12;
  BandReceiver receiver(kRate, band, {BandEntry{}}, 600'000, 5);
  const std::vector<Span>& crashes = receiver.crashes();
  EXPECT_GT(crashes.size(), 90u);
  EXPECT_LT(crashes.size(), 150u);
  constexpr int64_t kLengths[] = {10, 100, 300};
  for (size_t i = 0; i < crashes.size(); ++i) {
    EXPECT_EQ(crashes[i].toMs - crashes[i].fromMs, kLengths[i % 3]);
  }
  const Span longest = crashes[2];
  receiver.next(longest.fromMs);
  EXPECT_GT(levelDbfs(receiver.next(300)), -30.5);
}

TEST(BandAudioTest, ACrashIsABroadbandBurstThatDecays) {
  // Static is impulses at random instants under a smooth envelope: on every detector it is
  // loudest at its start, and on a sideband entry it has the hiss's shape over the band.
  for (const bool am : {false, true}) {
    BandConditions band;
    band.crashesPerMinute = 12;
    BandEntry idle;
    idle.am = am;
    constexpr int64_t kLengthMs = 300'000;
    BandReceiver receiver(kRate, band, {idle}, kLengthMs, 5);
    const std::vector<int16_t> audio = receiver.next(kLengthMs);
    const auto piece = [&](int64_t fromMs, int64_t toMs) {
      return std::vector<int16_t>(audio.begin() + fromMs * kRate / 1000,
                                  audio.begin() + toMs * kRate / 1000);
    };
    std::vector<double> crash, hiss;
    BandAnalyser analyser(kRate);
    const auto addSpectrum = [&](const std::vector<int16_t>& samples, std::vector<double>& sum) {
      analyser.feed(samples, [&](const BandBlock& b) {
        sum.resize(b.spectrum.size());
        for (size_t k = 0; k < b.spectrum.size(); ++k) sum[k] += b.spectrum[k];
      });
    };
    const std::vector<Span>& crashes = receiver.crashes();
    for (size_t i = 2; i + 1 < crashes.size(); i += 3) {
      const Span c = crashes[i];
      if (crashes[i + 1].fromMs < c.toMs + 1000 || crashes[i - 1].toMs > c.fromMs) continue;
      EXPECT_GT(levelDbfs(piece(c.fromMs, c.fromMs + 100)),
                levelDbfs(piece(c.toMs - 100, c.toMs)) + 6)
          << am << " at " << c.fromMs;
      if (am) continue;
      addSpectrum(piece(c.fromMs, c.fromMs + 100), crash);
      addSpectrum(piece(c.toMs + 500, c.toMs + 1000), hiss);
    }
    if (am) continue;
    // Flatness (geometric over arithmetic mean) of the crash's spectrum over the hiss's.
    double logSum = 0, sum = 0;
    for (size_t k = 0; k < crash.size(); ++k) {
      logSum += std::log(crash[k] / hiss[k]);
      sum += crash[k] / hiss[k];
    }
    const auto n = static_cast<double>(crash.size());
    EXPECT_GT(std::exp(logSum / n) / (sum / n), 0.97);
  }
}

TEST(BandAudioTest, CwKeysDotsAndDashesAtItsSpeed) {
  for (const double wpm : {12.0, 25.0}) {
    BandEntry cw = steady(Emission::kCw, 10);
    cw.wpm = wpm;
    BandReceiver receiver(kRate, {}, {cw}, 60'000, 5);
    receiver.next(60'000);
    int64_t shortest = 1'000'000, longest = 0, run = 0;
    for (int64_t ms = 0; ms < 60'000; ++ms) {
      if (receiver.keyedAt(ms)) {
        ++run;
      } else if (run > 0) {
        shortest = std::min(shortest, run);
        longest = std::max(longest, run);
        run = 0;
      }
    }
    const double dotMs = 1200 / wpm;
    EXPECT_NEAR(static_cast<double>(shortest), dotMs, 2) << wpm;
    EXPECT_NEAR(static_cast<double>(longest), 3 * dotMs, 3) << wpm;
  }
}

TEST(BandAudioTest, ASeedGivesTheSameAudioAgainAndAnotherSeedOther) {
  BandConditions band;
  band.crashesPerMinute = 12;
  band.agc = true;
  BandEntry ssb = steady(Emission::kSsb, 10);
  ssb.schedule.kind = Schedule::Kind::kOvers;
  const auto audio = [&](uint64_t seed) {
    BandReceiver receiver(kRate, band, {ssb, BandEntry{}}, 20'000, seed);
    std::vector<int16_t> out = receiver.next(10'000);
    receiver.tune(1);
    const std::vector<int16_t> more = receiver.next(10'000);
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  EXPECT_EQ(audio(3), audio(3));
  EXPECT_NE(audio(3), audio(4));
}

}  // namespace
}  // namespace pr2250::band
