// SPDX-License-Identifier: GPL-3.0-or-later
// The speech-band filter, the block levels, the spectrum of each block and the marking of
// digital silence.
#include "scan/band_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pr2250 {
namespace {

// Turns a stream of 16-bit samples into one measurement per block. Each sample is checked for runs
// of zeros, filtered to the band and added to a power sum, while a thinned, windowed copy goes
// into the transform frame. Once take() reports a full block, finishBlock() transforms the frame,
// reads off the level and silence flag, and clears the block's counters. Filter state and the zero
// run carry over, so samples must arrive in order, without gaps between calls.
constexpr double kLowHz = 300;
constexpr double kHighHz = 3000;
constexpr int kFftSize = 256;
constexpr int kFftBits = 8;
// The spectrum is taken at no more than this rate, which keeps a block's samples within
// one transform and above the band's top.
constexpr int kSpectrumRate = 12800;
// Zeros in a row that no band noise gives: a device or plugin filling a gap.
constexpr int kZeroRunSamples = 16;

// Mirrors the low eight bits: 1 becomes 128, 6 becomes 96.
uint32_t reverseBits(uint32_t v) {
  uint32_t r = 0;
  for (int b = 0; b < kFftBits; ++b, v >>= 1) r = (r << 1) | (v & 1);
  return r;
}

}  // namespace

// Dividing by a0 lets run() take the leading feedback coefficient as 1. hz must stay below rate /
// 2, or alpha is no longer positive and the section is not stable.
Biquad Biquad::make(Kind kind, double hz, double q, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  const double a0 = 1 + alpha;
  Biquad f;
  switch (kind) {
    case Kind::kLowPass:
      f.b0 = f.b2 = (1 - c) / 2 / a0;
      f.b1 = (1 - c) / a0;
      break;
    case Kind::kHighPass:
      f.b0 = f.b2 = (1 + c) / 2 / a0;
      f.b1 = -(1 + c) / a0;
      break;
    case Kind::kBandPass:
      f.b0 = alpha / a0;
      f.b1 = 0;
      f.b2 = -alpha / a0;
      break;
  }
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

BandAnalyser::BandAnalyser(int rate)
    : highPass_(Biquad::make(Biquad::Kind::kHighPass, kLowHz, std::numbers::sqrt2 / 2, rate)),
      lowPass_(Biquad::make(Biquad::Kind::kLowPass, kHighHz, std::numbers::sqrt2 / 2, rate)),
      blockSamples_(rate * kBlockMs / 1000),
      decimation_((rate + kSpectrumRate - 1) / kSpectrumRate),
      frame_(kFftSize) {
  // Rounded up because sample 0 is taken too: at 44,100 Hz, 882 samples thinned by 4 give 221.
  const int taken = (blockSamples_ + decimation_ - 1) / decimation_;
  window_.resize(static_cast<size_t>(taken));
  for (int i = 0; i < taken; ++i) {
    window_[static_cast<size_t>(i)] =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / taken);
  }
  for (int i = 0; i < kFftSize / 2; ++i) {
    twiddles_.push_back(std::polar(1.0, -2 * std::numbers::pi * i / kFftSize));
  }
  for (uint32_t i = 0; i < kFftSize; ++i) bitReversed_.push_back(reverseBits(i));
  const double binHz = static_cast<double>(rate) / decimation_ / kFftSize;
  // Rounding inwards keeps only bins centred inside the band: at 48,000 Hz a bin is 46.875 Hz
  // wide, giving bins 7 to 64.
  firstBin_ = static_cast<int>(std::ceil(kLowHz / binHz));
  const int lastBin = static_cast<int>(std::floor(kHighHz / binHz));
  spectrum_.resize(static_cast<size_t>(lastBin - firstBin_ + 1));
}

bool BandAnalyser::take(int16_t sample) {
  zeroRun_ = sample == 0 ? zeroRun_ + 1 : 0;
  if (zeroRun_ >= kZeroRunSamples) sawSilence_ = true;
  const double y = lowPass_.run(highPass_.run(sample / 32768.0));
  sum_ += y * y;
  if (filled_ % decimation_ == 0) {
    const auto i = static_cast<size_t>(frameFilled_++);
    // Stored in bit-reversed order, so that transform() can work in place.
    frame_[bitReversed_[i]] = y * window_[i];
  }
  return ++filled_ == blockSamples_;
}

void BandAnalyser::transform() {
  // The last transform left its results in the frame, so the unfilled rest must be zeroed.
  for (int i = frameFilled_; i < kFftSize; ++i) frame_[bitReversed_[static_cast<size_t>(i)]] = 0;
  for (int half = 1; half < kFftSize; half *= 2) {
    const int stride = kFftSize / (2 * half);
    for (int start = 0; start < kFftSize; start += 2 * half) {
      for (int k = 0; k < half; ++k) {
        const std::complex<double> t = twiddles_[static_cast<size_t>(k * stride)] *
                                       frame_[static_cast<size_t>(start + k + half)];
        std::complex<double>& a = frame_[static_cast<size_t>(start + k)];
        // Written before a changes, as both outputs need the old a.
        frame_[static_cast<size_t>(start + k + half)] = a - t;
        a += t;
      }
    }
  }
  for (size_t b = 0; b < spectrum_.size(); ++b) {
    spectrum_[b] = static_cast<float>(std::norm(frame_[static_cast<size_t>(firstBin_) + b]));
  }
}

BandBlock BandAnalyser::finishBlock() {
  transform();
  BandBlock block;
  const double power = sum_ / blockSamples_;
  block.levelDb = power > 0 ? std::max(10 * std::log10(power), kSilenceDb) : kSilenceDb;
  // The block with the zeros and the one after it, whose filter still rings from the gap.
  block.silent = sawSilence_ || tailBlocks_ > 0 || block.levelDb <= kSilenceDb;
  // Updated only after the flag above has read it, so a gap marks exactly one further block.
  tailBlocks_ = sawSilence_ ? 1 : std::max(tailBlocks_ - 1, 0);
  block.spectrum = spectrum_;
  sum_ = 0;
  filled_ = 0;
  frameFilled_ = 0;
  sawSilence_ = false;
  return block;
}

// Samples short of a full block yield no level but stay in the analyser for the next call.
std::vector<double> BandLevels(BandAnalyser& analyser, std::span<const int16_t> samples) {
  std::vector<double> levels;
  analyser.feed(samples, [&](const BandBlock& b) { levels.push_back(b.levelDb); });
  return levels;
}

}  // namespace pr2250
