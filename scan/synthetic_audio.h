// SPDX-License-Identifier: GPL-3.0-or-later
// Audio made to order for the detection's tests and benchmarks: white noise of a set
// level, tones and speech-like bursts at a set signal-to-noise ratio in the speech band.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace pr2250 {

class SyntheticAudio {
 public:
  // Noise whose power in the speech band is `noiseDbfs` (dB below full scale).
  SyntheticAudio(int rate, double noiseDbfs, uint32_t seed = 1)
      : rate_(rate), random_(seed), noise_(0.0, std::sqrt(bandNoiseToWhite(noiseDbfs))) {}

  int rate() const { return rate_; }
  // Changes the noise's level from now on.
  void setNoiseDbfs(double dbfs) {
    noise_ = std::normal_distribution<double>(0.0, std::sqrt(bandNoiseToWhite(dbfs)));
  }
  std::vector<int16_t> noise(int ms) { return make(ms, 0, 0); }
  // A steady tone of `hz` whose power is `snrDb` above the noise's in the band.
  std::vector<int16_t> tone(int ms, double snrDb, double hz = 1000) {
    return make(ms, amplitudeFor(snrDb), hz);
  }
  // Speech-like: syllables of 80 to 250 ms at the given ratio, each a few harmonics of
  // a wandering pitch under a rising and falling envelope, with gaps of 40 to 200 ms.
  std::vector<int16_t> speech(int ms, double snrDb) {
    std::vector<int16_t> out;
    std::uniform_int_distribution<int> syllable(80, 250), gap(40, 200);
    std::uniform_real_distribution<double> pitch(110, 220);
    while (static_cast<int64_t>(out.size()) < int64_t{ms} * rate_ / 1000) {
      const int length = syllable(random_) * rate_ / 1000;
      const double f0 = pitch(random_);
      // Four harmonics of equal share carry the syllable's power (a sine envelope
      // averages to half of its peak power).
      const double a = amplitudeFor(snrDb) * std::sqrt(2.0) / 2;
      for (int i = 0; i < length; ++i) {
        const double env = std::sin(std::numbers::pi * i / length);
        double s = 0;
        for (int h = 2; h <= 5; ++h) s += std::sin(2 * std::numbers::pi * f0 * h * i / rate_);
        out.push_back(sample(noise_(random_) + a * env * s));
      }
      const std::vector<int16_t> pause = noise(gap(random_));
      out.insert(out.end(), pause.begin(), pause.end());
    }
    out.resize(static_cast<size_t>(int64_t{ms} * rate_ / 1000));
    return out;
  }

 private:
  // White noise puts (band / Nyquist) of its power into the speech band.
  double bandNoiseToWhite(double dbfs) const {
    return std::pow(10, dbfs / 10) * (rate_ / 2.0) / 2700.0;
  }
  double amplitudeFor(double snrDb) const {
    return std::sqrt(2 * std::pow(10, (noiseDbfs() + snrDb) / 10));
  }
  double noiseDbfs() const {
    const double white = noise_.stddev() * noise_.stddev();
    return 10 * std::log10(white * 2700.0 / (rate_ / 2.0));
  }
  static int16_t sample(double x) {
    return static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 32767.0 / 32768) * 32768));
  }
  std::vector<int16_t> make(int ms, double amplitude, double hz) {
    std::vector<int16_t> out(static_cast<size_t>(int64_t{ms} * rate_ / 1000));
    for (size_t i = 0; i < out.size(); ++i, ++phase_) {
      const double t = static_cast<double>(phase_) / rate_;
      out[i] = sample(noise_(random_) + amplitude * std::sin(2 * std::numbers::pi * hz * t));
    }
    return out;
  }

  int rate_;
  std::mt19937 random_;
  std::normal_distribution<double> noise_;
  int64_t phase_ = 0;
};

}  // namespace pr2250
