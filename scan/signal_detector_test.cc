// SPDX-License-Identifier: GPL-3.0-or-later
// The detection on made-up audio: the band's level and spectrum, digital silence, noise
// alone and through a narrow filter, tones, speech-like bursts, a floor that drifts, and
// the quieting of an AM entry.
#include "scan/signal_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scan/synthetic_audio.h"

namespace pr2250 {
namespace {

// Feeds generated sound through the level meter and the detector and checks the verdict on each
// block. SyntheticAudio makes the samples, SpeechBandLevel turns them into block levels, and Chain
// hands those to the detector in order. The tone, burst and speech tests lead with noise so that
// the floor has settled first. The last test gives levels straight to the detector, so its numbers
// are exact.
constexpr double kNoiseDbfs = -40;

// The verdict of every block of `samples`, fed through one analyser and detector.
struct Chain {
  explicit Chain(int rate) : analyser(rate) {}
  std::vector<BlockVerdict> feed(const std::vector<int16_t>& samples) {
    std::vector<BlockVerdict> out;
    analyser.feed(samples, [&](const BandBlock& b) { out.push_back(detector.observe(b)); });
    return out;
  }
  BandAnalyser analyser;
  SignalDetector detector;
};

int signalBlocks(const std::vector<BlockVerdict>& v) {
  return static_cast<int>(std::count_if(v.begin(), v.end(), [](auto& b) { return b.signal; }));
}

std::vector<int16_t> sine(int rate, double hz, int ms, double amplitude = 3277) {
  std::vector<int16_t> out(static_cast<size_t>(rate * ms / 1000));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
  return out;
}

// Band noise as a receiver's narrow IF filter gives it: two resonators at `hz`.
std::vector<int16_t> throughFilter(std::vector<int16_t> samples, int rate, double hz, double bw) {
  Biquad first = Biquad::make(Biquad::Kind::kBandPass, hz, hz / bw, rate);
  Biquad second = first;
  for (int16_t& s : samples)
    s = static_cast<int16_t>(std::clamp(3 * second.run(first.run(s)), -32768.0, 32767.0));
  return samples;
}

TEST(BandAnalyserTest, PassesTheSpeechBandAndStopsWhatLiesOutside) {
  struct Case {
    double hz;
    double minDb, maxDb;  // level of a full-scale-minus-20 dB tone (-23 dBFS power)
  } cases[] = {{1000, -24, -22}, {2000, -24, -22}, {50, -200, -45}, {8000, -200, -40}};
  for (int rate : {8000, 16000, 44100, 48000}) {
    for (const Case& c : cases) {
      if (c.hz >= rate / 2) continue;
      SCOPED_TRACE(testing::Message() << rate << " Hz rate, " << c.hz << " Hz tone");
      BandAnalyser analyser(rate);
      EXPECT_EQ(analyser.blockSamples(), rate / 50);
      const std::vector<double> levels = BandLevels(analyser, sine(rate, c.hz, 1000));
      ASSERT_EQ(levels.size(), 50u);
      EXPECT_GE(levels.back(), c.minDb);
      EXPECT_LE(levels.back(), c.maxDb);
    }
  }
}

TEST(BandAnalyserTest, ATonesPowerSitsInItsBin) {
  for (int rate : {8000, 11025, 44100, 48000}) {
    SCOPED_TRACE(rate);
    BandAnalyser analyser(rate);
    std::vector<float> last;
    analyser.feed(sine(rate, 1500, 200),
                  [&](const BandBlock& b) { last.assign(b.spectrum.begin(), b.spectrum.end()); });
    ASSERT_GT(last.size(), 40u);
    const auto peak = std::max_element(last.begin(), last.end());
    double total = 0;
    for (const float p : last) total += p;
    // The window's main lobe spans a few bins of the zero-padded transform.
    double lobe = 0;
    for (auto p = peak - 3; p <= peak + 3; ++p) lobe += *p;
    EXPECT_GT(lobe / total, 0.99);
  }
}

TEST(BandAnalyserTest, ZeroFilledStretchesAndTheirTailsAreSilent) {
  // Blocks of 160 samples at 8 kHz: noise, a block with 40 zeros in it, noise, noise;
  // then blocks span feeds of 100 samples.
  SyntheticAudio audio(8000, kNoiseDbfs);
  std::vector<int16_t> samples = audio.noise(80);
  std::fill(samples.begin() + 200, samples.begin() + 240, 0);
  BandAnalyser analyser(8000);
  std::vector<bool> silent;
  analyser.feed(samples, [&](const BandBlock& b) { silent.push_back(b.silent); });
  EXPECT_EQ(silent, std::vector<bool>({false, true, true, false}));
  const std::vector<int16_t> zeros(100, 0);
  std::vector<double> levels;
  for (int i = 0; i < 16; ++i) {
    analyser.feed(zeros, [&](const BandBlock& b) {
      EXPECT_TRUE(b.silent);
      levels.push_back(b.levelDb);
    });
  }
  ASSERT_EQ(levels.size(), 10u);
  EXPECT_DOUBLE_EQ(levels.back(), kSilenceDb);
}

TEST(SignalDetectorTest, NoiseAloneIsNeverASignalWhiteOrThroughANarrowFilter) {
  struct Case {
    int rate;
    double filterHz, filterWidth;  // 0: white
  } cases[] = {{8000, 0, 0}, {48000, 0, 0}, {8000, 800, 300}, {48000, 1000, 1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, filter " << c.filterWidth);
    SyntheticAudio audio(c.rate, kNoiseDbfs);
    Chain run(c.rate);
    std::vector<int16_t> noise = audio.noise(60'000);
    if (c.filterWidth > 0) noise = throughFilter(noise, c.rate, c.filterHz, c.filterWidth);
    EXPECT_EQ(signalBlocks(run.feed(noise)), 0);
    if (c.filterWidth == 0) {
      EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs, 2.5);
    }
  }
}

TEST(SignalDetectorTest, AToneAboveTheMarginIsASignalWithin100Ms) {
  struct Case {
    double snrDb;
    bool heard;
  } cases[] = {{20, true}, {10, true}, {6, true}, {0, false}};
  for (int rate : {8000, 48000}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, " << c.snrDb << " dB");
      SyntheticAudio audio(rate, kNoiseDbfs);
      Chain run(rate);
      run.feed(audio.noise(2000));
      const auto verdicts = run.feed(audio.tone(10'000, c.snrDb));
      if (!c.heard) {
        EXPECT_EQ(signalBlocks(verdicts), 0);
        continue;
      }
      const auto first =
          std::find_if(verdicts.begin(), verdicts.end(), [](auto& b) { return b.signal; });
      ASSERT_NE(first, verdicts.end());
      EXPECT_LE(first - verdicts.begin(), 5);
      // A steady tone stays a signal: the floor does not creep up under it.
      EXPECT_EQ(signalBlocks(verdicts), 500 - (first - verdicts.begin()));
    }
  }
}

TEST(SignalDetectorTest, CrashesAndStepsOfTheNoiseAreNoSignal) {
  // Given noise that jumps (a static crash, the band's noise rising or falling at once),
  // the spectrum stays flat: no signal, and the floor is at the new level within 2 s.
  struct Case {
    double stepDb;
    int ms;
  } cases[] = {{20, 10},     {30, 100},    {20, 300},    {8, 10'000},
               {20, 10'000}, {-8, 10'000}, {-20, 10'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepDb << " dB for " << c.ms << " ms");
    SyntheticAudio audio(8000, kNoiseDbfs);
    Chain run(8000);
    run.feed(audio.noise(2000));
    audio.setNoiseDbfs(kNoiseDbfs + c.stepDb);
    EXPECT_EQ(signalBlocks(run.feed(audio.noise(c.ms))), 0);
    if (c.ms >= 2000) {
      EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs + c.stepDb, 2);
    }
    audio.setNoiseDbfs(kNoiseDbfs);
    EXPECT_EQ(signalBlocks(run.feed(audio.noise(3000))), 0);
  }
}

TEST(SignalDetectorTest, SpeechBurstsAreHeardAndTheFloorStaysUnderThem) {
  SyntheticAudio audio(16000, kNoiseDbfs);
  Chain run(16000);
  run.feed(audio.noise(2000));
  const auto verdicts = run.feed(audio.speech(10'000, 15));
  EXPECT_GT(signalBlocks(verdicts), 100);
  EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs, 2.5);
  EXPECT_EQ(signalBlocks(run.feed(audio.noise(3000))), 0);
}

TEST(SignalDetectorTest, ATonePassingANarrowFilterIsHeardAgainstItsNoiseWithin100Ms) {
  // Out of the filter's passband the noise is all but gone: a tone's leakage there must
  // not look like power spread over the band.
  for (const double snrDb : {16.0, 6.0}) {
    SCOPED_TRACE(snrDb);
    SyntheticAudio audio(8000, kNoiseDbfs);
    Chain run(8000);
    EXPECT_EQ(signalBlocks(run.feed(throughFilter(audio.noise(20'000), 8000, 800, 300))), 0);
    const auto verdicts = run.feed(throughFilter(audio.tone(2000, snrDb, 800), 8000, 800, 300));
    const auto first =
        std::find_if(verdicts.begin(), verdicts.end(), [](auto& b) { return b.signal; });
    EXPECT_LE(first - verdicts.begin(), 5);
    EXPECT_GT(signalBlocks(verdicts), 90);
  }
}

TEST(SignalDetectorTest, TheFloorFollowsASlowChangeOfTheNoise) {
  SyntheticAudio audio(8000, kNoiseDbfs);
  Chain run(8000);
  run.feed(audio.noise(2000));
  // 12 dB up over two minutes, as a band opening at dusk, then down again.
  int signals = 0;
  for (int second = 0; second < 240; ++second) {
    // A change of 0.1 dB a second is slow beside the floor's 2 s rise time, so the noise stays
    // under the margin although the whole change is twice the margin.
    const double rise = second < 120 ? second * 0.1 : (240 - second) * 0.1;
    audio.setNoiseDbfs(kNoiseDbfs + rise);
    signals += signalBlocks(run.feed(audio.noise(1000)));
    if (second == 119) {
      EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs + 11.9, 2.5);
    }
  }
  EXPECT_EQ(signals, 0);
  EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs, 2.5);
}

TEST(SignalDetectorTest, AnAmEntryHearsTheQuietingOfACarrierButNotAShortDip) {
  // Under the AGC a carrier quiets the hiss; a dip shorter than 300 ms is a fade.
  struct Case {
    int ms;
    bool envelopeDetector;
    bool heard;
  } cases[] = {{5000, true, true}, {200, true, false}, {5000, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ms << " ms, AM " << c.envelopeDetector);
    SyntheticAudio audio(8000, kNoiseDbfs);
    Chain run(8000);
    run.feed(audio.noise(2000));
    run.detector.restart(run.detector.floor(), c.envelopeDetector);
    audio.setNoiseDbfs(kNoiseDbfs - 12);
    const auto verdicts = run.feed(audio.noise(c.ms));
    EXPECT_EQ(signalBlocks(verdicts) > 0, c.heard);
    if (c.heard) {
      const auto first =
          std::find_if(verdicts.begin(), verdicts.end(), [](auto& b) { return b.signal; });
      EXPECT_LE(first - verdicts.begin(), 20);
    }
  }
}

TEST(SignalDetectorTest, ARestartTakesTheEntrysFloorAndAFreshRun) {
  SyntheticAudio audio(8000, kNoiseDbfs);
  Chain run(8000);
  run.feed(audio.noise(1000));
  const NoiseFloor quiet = *run.detector.floor();
  audio.setNoiseDbfs(kNoiseDbfs + 10);
  run.feed(audio.noise(3000));
  EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs + 10, 2);
  run.detector.restart(quiet);
  EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs, 2);
  run.detector.restart(std::nullopt);
  run.feed(audio.noise(20));
  EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs + 10, 2) << "the first block sets it";
}

}  // namespace
}  // namespace pr2250
