// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver's audio cut into 20 ms blocks, each measured in the speech band (300 to
// 3,000 Hz): its mean power, its power spectrum, and whether the device gave digital
// silence in it (a zero-filled stretch), so that the squelch never judges made-up audio.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace pr2250 {

inline constexpr int kBlockMs = 20;
// The level of digital silence (and anything quieter): no audio at all, not a floor.
inline constexpr double kSilenceDb = -120;

// What one block measured. The spectrum is borrowed from the analyser until its next block.
struct BandBlock {
  double levelDb = kSilenceDb;
  // Some of the block (or the filter's tail after it) came from a stretch of zeros.
  bool silent = false;
  std::span<const float> spectrum;  // power per bin, 300 to 3,000 Hz
};

// A second-order section in direct form II transposed, with RBJ's cookbook designs.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
  double run(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
  enum class Kind { kLowPass, kHighPass, kBandPass };
  // A band-pass has 0 dB at its centre; a Q of 1/sqrt(2) makes a Butterworth section.
  static Biquad make(Kind kind, double hz, double q, int rate);
};

class BandAnalyser {
 public:
  // `rate` in samples per second, 8000 to 48000.
  explicit BandAnalyser(int rate);

  // Feeds samples; calls `onBlock(const BandBlock&)` for every block they complete.
  template <typename OnBlock>
  void feed(std::span<const int16_t> samples, OnBlock&& onBlock) {
    for (const int16_t s : samples) {
      if (take(s)) onBlock(finishBlock());
    }
  }
  int blockSamples() const { return blockSamples_; }
  int bins() const { return static_cast<int>(spectrum_.size()); }

 private:
  // Filters one sample into the block; true when it completed the block.
  bool take(int16_t sample);
  BandBlock finishBlock();
  void transform();

  Biquad highPass_;
  Biquad lowPass_;
  int blockSamples_;
  int decimation_;  // the spectrum is taken of every decimation_-th filtered sample
  int filled_ = 0;
  double sum_ = 0;
  int zeroRun_ = 0;
  bool sawSilence_ = false;
  int tailBlocks_ = 0;  // blocks after a silent stretch still judged silent
  int firstBin_ = 0;
  std::vector<double> window_;
  std::vector<std::complex<double>> twiddles_;
  std::vector<uint32_t> bitReversed_;
  std::vector<std::complex<double>> frame_;
  std::vector<float> spectrum_;
  int frameFilled_ = 0;
};

// The same blocks' levels alone, for callers that judge nothing but the loudness.
std::vector<double> BandLevels(BandAnalyser& analyser, std::span<const int16_t> samples);

}  // namespace pr2250
