// SPDX-License-Identifier: GPL-3.0-or-later
// Detection on made-up audio at set signal-to-noise ratios in the speech band: how many
// tones and speech-like bursts it misses, and how many holds noise alone would make in
// an hour, steady or with static crashes. Prints one table; also the cost per sample.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "scan/signal_detector.h"
#include "scan/synthetic_audio.h"

namespace {

using pr2250::BandAnalyser;
using pr2250::BandBlock;
using pr2250::SignalDetector;
using pr2250::SyntheticAudio;

constexpr int kEvents = 200;
constexpr double kNoiseDbfs = -40;

// Counts the signals' starts in `samples`, fed through `level` and `detector`.
int onsets(const std::vector<int16_t>& samples, BandAnalyser& level, SignalDetector& detector) {
  int count = 0;
  bool was = false;
  level.feed(samples, [&](const BandBlock& block) {
    const bool signal = detector.observe(block).signal;
    if (signal && !was) ++count;
    was = signal;
  });
  return count;
}

enum class Kind { kTone, kSpeech };

// Of kEvents events (3 s of noise, then 1 s of tone or 2 s of speech), how many were
// never heard as a signal.
int misses(Kind kind, double snrDb, int rate) {
  SyntheticAudio audio(rate, kNoiseDbfs, 7);
  BandAnalyser level(rate);
  SignalDetector detector;
  onsets(audio.noise(2000), level, detector);
  int missed = 0;
  for (int e = 0; e < kEvents; ++e) {
    onsets(audio.noise(3000), level, detector);
    const auto event = kind == Kind::kTone ? audio.tone(1000, snrDb) : audio.speech(2000, snrDb);
    if (onsets(event, level, detector) == 0) ++missed;
  }
  return missed;
}

// Holds that an hour of noise alone makes: steady, or with a static crash (10 ms, 20 dB
// above the noise) twice a second on average.
int falseHoldsPerHour(int rate, bool crashes) {
  SyntheticAudio audio(rate, kNoiseDbfs, 11);
  BandAnalyser level(rate);
  SignalDetector detector;
  std::mt19937 random(5);
  std::bernoulli_distribution crash(2.0 / 100);  // per 10 ms
  int holds = 0;
  for (int slice = 0; slice < 360'000; ++slice) {
    if (crashes && crash(random)) {
      audio.setNoiseDbfs(kNoiseDbfs + 20);
      holds += onsets(audio.noise(10), level, detector);
      audio.setNoiseDbfs(kNoiseDbfs);
    } else {
      holds += onsets(audio.noise(10), level, detector);
    }
  }
  return holds;
}

double nanosecondsPerSample(int rate) {
  SyntheticAudio audio(rate, kNoiseDbfs, 3);
  const std::vector<int16_t> samples = audio.noise(10'000);
  BandAnalyser level(rate);
  double sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) level.feed(samples, [&](const BandBlock& b) { sum += b.levelDb; });
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (sum > 0) std::printf(" ");  // keeps the work from being optimised away
  return ns / (10.0 * static_cast<double>(samples.size()));
}

}  // namespace

int main() {
  const int rate = 16000;
  std::printf("detection at %d Hz, margin 6 dB, 100 ms; noise %.0f dBFS in 300-3000 Hz\n", rate,
              kNoiseDbfs);
  std::printf("  misses of %d events     SNR:", kEvents);
  const double snrs[] = {0, 3, 5, 6, 8, 10, 15, 20};
  for (double snr : snrs) std::printf(" %5.0f dB", snr);
  std::printf("\n  1 s tones at 1 kHz          ");
  for (double snr : snrs) std::printf(" %8d", misses(Kind::kTone, snr, rate));
  std::printf("\n  2 s speech-like bursts      ");
  for (double snr : snrs) std::printf(" %8d", misses(Kind::kSpeech, snr, rate));
  std::printf("\n  false holds per hour, steady noise:           %d\n",
              falseHoldsPerHour(rate, false));
  std::printf("  false holds per hour, static crashes 2/s:     %d\n",
              falseHoldsPerHour(rate, true));
  for (int r : {8000, 48000}) {
    std::printf("  speech-band level: %.1f ns per sample at %d Hz (%.3f %% of a core)\n",
                nanosecondsPerSample(r), r, nanosecondsPerSample(r) * r / 1e7);
  }
  return 0;
}
