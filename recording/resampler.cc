// SPDX-License-Identifier: GPL-3.0-or-later
// The resampler's Kaiser-windowed sinc and its polyphase evaluation.
#include "recording/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace pr2250 {
namespace {

// Stop-band attenuation in dB: a tone folded back lies under the band noise of HF.
constexpr double kAttenuationDb = 70;
// The pass band ends at this fraction of the lower rate, the stop band begins at half
// of it: up to 6 kHz kept at 16 kHz, twice the speech band, and nothing folds back.
constexpr double kPassFraction = 0.375;
constexpr double kStopFraction = 0.5;

// Products four at a time in the compiler's vectors, a register on every processor, two
// of them side by side: taps per phase and the decimator's outputs come in eights.
constexpr int kQuadLanes = 4;
constexpr int kQuads = 2;
constexpr int kLanes = kQuads * kQuadLanes;
using Quad = float __attribute__((vector_size(kQuadLanes * sizeof(float))));

Quad load(const float* at) {
  Quad q;
  std::memcpy(&q, at, sizeof q);
  return q;
}

// c·x over n values, n a multiple of kLanes.
float dot(const float* c, const float* x, int n) {
  Quad sums[kQuads] = {};
  for (int k = 0; k < n; k += kLanes) {
    for (int q = 0; q < kQuads; ++q) {
      sums[q] += load(c + k + q * kQuadLanes) * load(x + k + q * kQuadLanes);
    }
  }
  const Quad sum = sums[0] + sums[1];
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

int16_t toSample(float sum) { return int16_t(std::lround(std::clamp(sum, -32768.0f, 32767.0f))); }

double kaiserBeta(double attenuationDb) { return 0.1102 * (attenuationDb - 8.7); }

}  // namespace

Resampler::Resampler(int inRate, int outRate) : inRate_(inRate), outRate_(outRate) {
  const int common = std::gcd(inRate, outRate);
  up_ = outRate / common;
  down_ = inRate / common;
  const double lower = std::min(inRate, outRate);
  const double upRate = double(inRate) * up_;
  const double transition = (kStopFraction - kPassFraction) * lower / upRate;  // cycles/sample
  // Kaiser's estimate of the length that gives the attenuation over that transition.
  const double length = (kAttenuationDb - 8) / (2.285 * 2 * M_PI * transition) + 1;
  // Whole vectors of taps; the extra ones are zeros on the oldest side.
  taps_ = (std::max(2, int(std::ceil(length / up_))) + kLanes - 1) / kLanes * kLanes;
  const int n = taps_ * up_;
  const double cutoff = (kStopFraction + kPassFraction) / 2 * lower / upRate;
  const double beta = kaiserBeta(kAttenuationDb);
  const double i0Beta = std::cyl_bessel_i(0.0, beta);
  std::vector<double> h(n);
  const double middle = (n - 1) / 2.0;
  for (int i = 0; i < n; ++i) {
    const double t = i - middle;
    const double sinc = t == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * t) / (M_PI * t);
    const double r = t / middle;
    const double window =
        std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) / i0Beta;
    // Each output sums one phase: the upsampling's zeros take up_ of the gain away.
    h[i] = sinc * window * up_;
  }
  coefficients_.resize(n);
  for (int p = 0; p < up_; ++p) {
    // Oldest sample first, so that a phase's taps meet the input in its own order.
    for (int k = 0; k < taps_; ++k) {
      coefficients_[p * taps_ + (taps_ - 1 - k)] = float(h[p + k * up_]);
    }
  }
  if (up_ == 1) {
    perPhase_ = (taps_ + down_ - 1) / down_;
    decimatorCoefficients_.assign(size_t(perPhase_) * down_, 0.0f);
    for (int k = 0; k < taps_; ++k)
      decimatorCoefficients_[size_t(k % down_) * perPhase_ + k / down_] = coefficients_[k];
  }
  reset();
}

void Resampler::reset() {
  input_.assign(taps_ - 1, 0.0f);
  next_ = int64_t{taps_ - 1} * up_;
}

void Resampler::process(std::span<const int16_t> in, std::vector<int16_t>& out) {
  input_.insert(input_.end(), in.begin(), in.end());
  const int64_t available = int64_t(input_.size());
  if (up_ == 1) {
    produceBlock(out);
  } else {
    produceEach(out);
  }
  // Keep the history the next output needs.
  const int64_t drop = std::max<int64_t>(0, next_ / up_ - (taps_ - 1));
  const int64_t dropped = std::min(drop, available);
  input_.erase(input_.begin(), input_.begin() + dropped);
  next_ -= dropped * up_;
}

void Resampler::produceEach(std::vector<int16_t>& out) {
  const int64_t available = int64_t(input_.size());
  for (;;) {
    const int64_t newest = next_ / up_;
    if (newest >= available) break;
    const int phase = int(next_ % up_);
    const float sum = dot(&coefficients_[phase * taps_], &input_[newest - (taps_ - 1)], taps_);
    out.push_back(toSample(sum));
    next_ += down_;
  }
}

void Resampler::produceBlock(std::vector<int16_t>& out) {
  // Output j sums input_[first + j * down_ + k] * coefficients_[k] over the taps k; with
  // k = m * down_ + p that is, for each phase p, a convolution of the phase's samples
  // input_[first + p + i * down_] with its coefficients over the block's outputs.
  const int64_t available = int64_t(input_.size());
  const int64_t first = next_ - (taps_ - 1);
  if (next_ >= available) return;
  const int64_t outputs = (available - 1 - next_) / down_ + 1;
  // Whole vectors of outputs; those past `outputs` are computed from zeros and dropped.
  const int64_t padded = (outputs + kLanes - 1) / kLanes * kLanes;
  const int64_t span = padded + perPhase_ - 1;  // each phase's samples the block reads
  phases_.assign(size_t(span) * down_, 0.0f);
  for (int p = 0; p < down_; ++p) {
    float* phase = &phases_[size_t(p) * span];
    for (int64_t i = 0; i < span; ++i) {
      const int64_t at = first + p + i * down_;
      if (at >= available) break;
      phase[i] = input_[at];
    }
  }
  for (int64_t j = 0; j < padded; j += kLanes) {
    Quad sums[kQuads] = {};
    for (int p = 0; p < down_; ++p) {
      const float* x = &phases_[size_t(p) * span + j];
      const float* c = &decimatorCoefficients_[size_t(p) * perPhase_];
      for (int m = 0; m < perPhase_; ++m) {
        for (int q = 0; q < kQuads; ++q) sums[q] += c[m] * load(x + m + q * kQuadLanes);
      }
    }
    for (int i = 0; i < kLanes && j + i < outputs; ++i)
      out.push_back(toSample(sums[i / kQuadLanes][i % kQuadLanes]));
  }
  next_ += outputs * down_;
}

}  // namespace pr2250
