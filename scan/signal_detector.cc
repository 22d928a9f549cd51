// SPDX-License-Identifier: GPL-3.0-or-later
// The speech-band filter, the block levels and the floor's tracking.
#include "scan/signal_detector.h"

#include <cmath>
#include <numbers>

namespace pr2250 {
namespace {

constexpr double kLowHz = 300;
constexpr double kHighHz = 3000;
// The floor falls to a quieter block at once, nearly; it rises to louder noise within
// a couple of seconds, and under a signal by so little that a carrier heard for many
// minutes is still a signal.
constexpr double kFallWeight = 0.3;
constexpr double kRiseWeight = kBlockMs / 2000.0;
constexpr double kRiseUnderSignalWeight = kBlockMs / 300000.0;

}  // namespace

SpeechBandLevel::SpeechBandLevel(int rate) : blockSamples_(rate * kBlockMs / 1000) {
  // Second-order Butterworth sections, bilinear transform (RBJ's cookbook forms).
  const double q = std::numbers::sqrt2 / 2;
  const auto section = [&](double hz, bool high) {
    const double w = 2 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b1 = high ? -(1 + c) : 1 - c;
    const double b0 = high ? (1 + c) / 2 : (1 - c) / 2;
    return Biquad{b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
  };
  highPass_ = section(kLowHz, true);
  lowPass_ = section(kHighHz, false);
}

void SpeechBandLevel::feed(std::span<const int16_t> samples, std::vector<double>& levels) {
  for (const int16_t s : samples) {
    const double y = lowPass_.run(highPass_.run(s / 32768.0));
    sum_ += y * y;
    if (++filled_ < blockSamples_) continue;
    const double power = sum_ / blockSamples_;
    levels.push_back(power > 0 ? std::max(10 * std::log10(power), kSilenceDb) : kSilenceDb);
    sum_ = 0;
    filled_ = 0;
  }
}

void SignalDetector::restart(std::optional<double> floorDb) {
  floor_ = floorDb;
  run_ = 0;
}

BlockVerdict SignalDetector::observe(double levelDb) {
  if (!floor_) floor_ = levelDb;
  BlockVerdict v;
  v.levelDb = levelDb;
  v.floorDb = *floor_;
  v.aboveMargin = levelDb >= *floor_ + settings_.marginDb;
  run_ = v.aboveMargin ? run_ + 1 : 0;
  v.signal = run_ >= settings_.minBlocks;
  const double weight = levelDb < *floor_ ? kFallWeight
                        : v.aboveMargin   ? kRiseUnderSignalWeight
                                          : kRiseWeight;
  *floor_ += (levelDb - *floor_) * weight;
  return v;
}

}  // namespace pr2250
