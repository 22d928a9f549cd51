// SPDX-License-Identifier: GPL-3.0-or-later
// Converts a stream of samples from one rate to another by a rational factor: a
// windowed-sinc low-pass that keeps the band both rates carry and stops what either
// would fold back (aliases on the way down, images on the way up), applied as a
// polyphase filter so that only the samples kept are computed. Its coefficients are
// designed once; a whole ratio (48 to 16 kHz) is decimated a block at a time, each of its
// input phases convolved over the block's outputs, which the compiler's vectors do best.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pr2250 {

class Resampler {
 public:
  // Both rates from 1000 to 192000 samples per second.
  Resampler(int inRate, int outRate);

  // Appends to `out` the output the new input `in` completes; the filter's state carries
  // over from call to call, so a stream cut anywhere gives the same output.
  void process(std::span<const int16_t> in, std::vector<int16_t>& out);
  // Forgets the input heard so far (after a gap in the capture).
  void reset();

  int inRate() const { return inRate_; }
  int outRate() const { return outRate_; }
  int tapsPerPhase() const { return taps_; }

 private:
  // Appends the outputs of input_ from next_ on, one at a time (any ratio) or by the
  // decimator's block (up_ == 1); both leave next_ at the first output not made.
  void produceEach(std::vector<int16_t>& out);
  void produceBlock(std::vector<int16_t>& out);

  int inRate_;
  int outRate_;
  int up_;    // the input is upsampled by this factor ...
  int down_;  // ... and decimated by this one
  int taps_;  // coefficients per phase, a multiple of the vector width
  // Phase-major: the taps of phase p at [p * taps_, (p + 1) * taps_), oldest sample first.
  std::vector<float> coefficients_;
  // Input not yet wholly used; the first taps_ - 1 samples are history.
  std::vector<float> input_;
  // The next output's position on the upsampled time line, counted from input_[0].
  int64_t next_ = 0;
  // The decimator's: coefficient k * down_ + p of phase p at [p * perPhase_ + k], zeros
  // past the taps; a block's input phases.
  int perPhase_ = 0;
  std::vector<float> decimatorCoefficients_;
  std::vector<float> phases_;
};

}  // namespace pr2250
