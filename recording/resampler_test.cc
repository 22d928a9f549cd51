// SPDX-License-Identifier: GPL-3.0-or-later
// The resampler at every capture rate a sound card gives: a tone in the speech band comes
// through at its level and length, a tone above the new rate's band is stopped instead of
// folding back into it, and cutting the input anywhere changes nothing.
#include "recording/resampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pr2250 {
namespace {

std::vector<int16_t> tone(int rate, double hz, double amplitude, int n) {
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i)
    s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

// The RMS level of `s` past the filter's start-up, relative to full scale, in dB.
double levelDb(const std::vector<int16_t>& s) {
  double sum = 0;
  const size_t skip = s.size() / 4;
  for (size_t i = skip; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return 10 * std::log10(sum / double(s.size() - skip) / (32768.0 * 32768.0) + 1e-20);
}

std::vector<int16_t> resample(int rate, const std::vector<int16_t>& in) {
  Resampler r(rate, 16000);
  std::vector<int16_t> out;
  r.process(in, out);
  return out;
}

class AtRate : public testing::TestWithParam<int> {};

TEST_P(AtRate, KeepsSpeechBandAndLength) {
  const int rate = GetParam();
  const auto out = resample(rate, tone(rate, 1000, 10000, rate));  // 1 s at -10.3 dBFS RMS
  EXPECT_NEAR(double(out.size()), 16000, 1);
  EXPECT_NEAR(levelDb(out), 20 * std::log10(10000 / 32768.0 / std::sqrt(2.0)), 0.2);
}

TEST_P(AtRate, GivesTheSameOutputHoweverTheInputIsCut) {
  const int rate = GetParam();
  const auto in = tone(rate, 440, 12000, rate / 2);
  const auto whole = resample(rate, in);
  Resampler r(rate, 16000);
  std::vector<int16_t> pieces;
  for (size_t i = 0, step = 1; i < in.size(); i += step, step = step * 3 % 997 + 1) {
    const size_t n = std::min(step, in.size() - i);
    r.process(std::span(in).subspan(i, n), pieces);
  }
  EXPECT_EQ(pieces, whole);
}

INSTANTIATE_TEST_SUITE_P(CaptureRates, AtRate,
                         testing::Values(8000, 11025, 16000, 22050, 32000, 44100, 48000));

class Downsampling : public testing::TestWithParam<int> {};

TEST_P(Downsampling, StopsWhatWouldFoldBack) {
  // A tone above 8 kHz must not come through folded into the band kept: 70 dB under its
  // own level at least.
  const int rate = GetParam();
  const double hz = std::min(0.45 * rate, 8000.0 + 0.2 * (rate / 2 - 8000));
  const auto in = tone(rate, hz, 30000, rate);
  EXPECT_LT(levelDb(resample(rate, in)), levelDb(in) - 70) << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(CaptureRates, Downsampling, testing::Values(22050, 32000, 44100, 48000));

TEST(Resampler, StopsTheImagesOfAnUpsampledCapture) {
  // 3.5 kHz at 8 kHz: its image at 4.5 kHz must be gone, so the 16 kHz output holds one
  // tone. Correlating with the image's frequency shows what leaked.
  const auto out = resample(8000, tone(8000, 3500, 20000, 8000));
  double re = 0, im = 0;
  for (size_t i = out.size() / 4; i < out.size(); ++i) {
    re += out[i] * std::cos(2 * M_PI * 4500 * double(i) / 16000);
    im += out[i] * std::sin(2 * M_PI * 4500 * double(i) / 16000);
  }
  const double amplitude = 2 * std::hypot(re, im) / (out.size() * 3 / 4);
  EXPECT_LT(amplitude, 20000 * 1e-3);
}

}  // namespace
}  // namespace pr2250
