// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a signal from the band's noise in the receiver's audio: the level of each
// 20 ms block in the speech band (300 to 3,000 Hz), against a noise floor that follows
// the quiet blocks; a signal is the level above the floor by a margin for 100 ms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pr2250 {

inline constexpr int kBlockMs = 20;
// The level of digital silence (and anything quieter): no audio at all, not a floor.
inline constexpr double kSilenceDb = -120;

// The mean power of each 20 ms block of the band-passed audio, in dB below full scale.
class SpeechBandLevel {
 public:
  // `rate` in samples per second, 8000 to 48000.
  explicit SpeechBandLevel(int rate);
  // Feeds samples; appends the level of every block they complete to `levels`.
  void feed(std::span<const int16_t> samples, std::vector<double>& levels);
  int blockSamples() const { return blockSamples_; }

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  Biquad highPass_;
  Biquad lowPass_;
  int blockSamples_;
  int filled_ = 0;
  double sum_ = 0;
};

struct DetectorSettings {
  double marginDb = 6;
  int minBlocks = 5;  // 100 ms
};

// What one block told.
struct BlockVerdict {
  double levelDb = 0;
  double floorDb = 0;
  bool aboveMargin = false;
  bool signal = false;  // above the margin for minBlocks blocks in a row, this one too
};

class SignalDetector {
 public:
  explicit SignalDetector(DetectorSettings settings = {}) : settings_(settings) {}

  // A new entry: its floor as last left (none: the first block sets it) and no run.
  void restart(std::optional<double> floorDb);
  BlockVerdict observe(double levelDb);
  std::optional<double> floorDb() const { return floor_; }
  void setMarginDb(double marginDb) { settings_.marginDb = marginDb; }
  const DetectorSettings& settings() const { return settings_; }

 private:
  DetectorSettings settings_;
  std::optional<double> floor_;
  int run_ = 0;
};

}  // namespace pr2250
