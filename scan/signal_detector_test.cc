// SPDX-License-Identifier: GPL-3.0-or-later
// The detection on made-up audio: the band's level, noise alone, tones, speech-like
// bursts and a floor that drifts.
#include "scan/signal_detector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scan/synthetic_audio.h"

namespace pr2250 {
namespace {

// Feeds generated sound through the level meter and the detector and checks the verdict on each
// block. SyntheticAudio makes the samples, SpeechBandLevel turns them into block levels, and Chain
// hands those to the detector in order. The tone, burst and speech tests lead with noise so that
// the floor has settled first. The last test gives levels straight to the detector, so its numbers
// are exact.
constexpr double kNoiseDbfs = -40;

// The verdict of every block of `samples`, fed through one level meter and detector.
struct Chain {
  explicit Chain(int rate) : level(rate) {}
  // Filter state, a part-filled block, the floor and the run carry over, so successive calls act
  // as one unbroken recording.
  std::vector<BlockVerdict> feed(const std::vector<int16_t>& samples) {
    std::vector<double> levels;
    level.feed(samples, levels);
    std::vector<BlockVerdict> out;
    for (double l : levels) out.push_back(detector.observe(l));
    return out;
  }
  SpeechBandLevel level;
  SignalDetector detector;
};

int signalBlocks(const std::vector<BlockVerdict>& v) {
  return static_cast<int>(std::count_if(v.begin(), v.end(), [](auto& b) { return b.signal; }));
}

TEST(SpeechBandLevelTest, PassesTheSpeechBandAndStopsWhatLiesOutside) {
  struct Case {
    double hz;
    double minDb, maxDb;  // level of a full-scale-minus-20 dB tone (-23 dBFS power)
  } cases[] = {{1000, -24, -22}, {2000, -24, -22}, {50, -200, -45}, {8000, -200, -40}};
  for (int rate : {8000, 16000, 44100, 48000}) {
    for (const Case& c : cases) {
      // A tone needs a rate of more than twice its frequency, so 8000 Hz is tried at 44100 and
      // 48000 only.
      if (c.hz >= rate / 2) continue;
      SCOPED_TRACE(testing::Message() << rate << " Hz rate, " << c.hz << " Hz tone");
      SpeechBandLevel level(rate);
      EXPECT_EQ(level.blockSamples(), rate / 50);
      std::vector<int16_t> tone(static_cast<size_t>(rate));
      for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(3277 * std::sin(2 * std::numbers::pi * c.hz * i / rate));
      std::vector<double> levels;
      level.feed(tone, levels);
      ASSERT_EQ(levels.size(), 50u);
      EXPECT_GE(levels.back(), c.minDb);
      EXPECT_LE(levels.back(), c.maxDb);
    }
  }
}

TEST(SpeechBandLevelTest, SilenceHasAFloorAndBlocksSpanFeeds) {
  SpeechBandLevel level(8000);
  std::vector<double> levels;
  const std::vector<int16_t> silence(100, 0);
  for (int i = 0; i < 16; ++i) level.feed(silence, levels);  // 1600 samples = 10 blocks
  ASSERT_EQ(levels.size(), 10u);
  EXPECT_DOUBLE_EQ(levels.front(), -120);
}

TEST(SignalDetectorTest, NoiseAloneIsNeverASignal) {
  for (int rate : {8000, 48000}) {
    SyntheticAudio audio(rate, kNoiseDbfs);
    Chain run(rate);
    const auto verdicts = run.feed(audio.noise(60'000));
    EXPECT_EQ(signalBlocks(verdicts), 0) << rate;
    // The floor falls with weight 0.3 but rises with 0.01, so it rests somewhat below the mean
    // level; the tolerance leaves room for that.
    EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs, 2.5);
  }
}

TEST(SignalDetectorTest, AToneAboveTheMarginIsASignalAfter100Ms) {
  struct Case {
    double snrDb;
    bool heard;
  } cases[] = {{20, true}, {10, true}, {6, true}, {0, false}};
  // Tone and noise powers add: at 0 dB the sum is about 3 dB over the noise, under the 6 dB
  // margin; at 6 dB it is about 7 dB over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snrDb);
    SyntheticAudio audio(8000, kNoiseDbfs);
    Chain run(8000);
    // Without this lead-in the tone's own first block would set the floor, and the steady tone
    // would not rise above the margin.
    run.feed(audio.noise(2000));
    const auto verdicts = run.feed(audio.tone(1000, c.snrDb));
    if (!c.heard) {
      EXPECT_EQ(signalBlocks(verdicts), 0);
      continue;
    }
    // The filter settles within a block; the fifth block above the margin is the signal.
    const auto first =
        std::find_if(verdicts.begin(), verdicts.end(), [](auto& b) { return b.signal; });
    ASSERT_NE(first, verdicts.end());
    EXPECT_LE(first - verdicts.begin(), 5);
    EXPECT_GE(first - verdicts.begin(), 4);
    // One second is 50 blocks. Under a signal the floor climbs by only 1/15000 of the gap per
    // block, so no later block drops out.
    EXPECT_EQ(signalBlocks(verdicts), 50 - (first - verdicts.begin()));
  }
}

TEST(SignalDetectorTest, AShortBurstIsNoSignal) {
  SyntheticAudio audio(8000, kNoiseDbfs);
  Chain run(8000);
  run.feed(audio.noise(2000));
  EXPECT_EQ(signalBlocks(run.feed(audio.tone(60, 20))), 0);
  EXPECT_EQ(signalBlocks(run.feed(audio.noise(500))), 0);
}

TEST(SignalDetectorTest, SpeechBurstsAreHeardAndTheFloorStaysUnderThem) {
  SyntheticAudio audio(16000, kNoiseDbfs);
  Chain run(16000);
  run.feed(audio.noise(2000));
  const auto verdicts = run.feed(audio.speech(10'000, 15));
  EXPECT_GT(signalBlocks(verdicts), 50);
  EXPECT_NEAR(*run.detector.floorDb(), kNoiseDbfs, 2.5);
  EXPECT_EQ(signalBlocks(run.feed(audio.noise(3000))), 0);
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

TEST(SignalDetectorTest, ARestartTakesTheEntrysFloorAndAFreshRun) {
  SignalDetector detector;
  detector.restart(-50.0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(detector.observe(-40).aboveMargin);
  // A fifth such block would complete the run; the restart sets the count to zero, so the next
  // block counts as the first.
  detector.restart(-50.0);
  EXPECT_FALSE(detector.observe(-40).signal);
  detector.restart(std::nullopt);
  EXPECT_FALSE(detector.observe(-40).aboveMargin);
  EXPECT_DOUBLE_EQ(*detector.floorDb(), -40);
  // -36 is 4 dB over the floor of -40: enough for a margin of 3, not for the default of 6.
  detector.setMarginDb(3);
  EXPECT_TRUE(detector.observe(-36).aboveMargin);
}

}  // namespace
}  // namespace pr2250
