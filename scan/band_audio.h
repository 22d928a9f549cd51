// SPDX-License-Identifier: GPL-3.0-or-later
// A receiver's audio made to order for the listening scan's benchmark and tests: band
// noise through the IF filter, fading, static crashes, stations of several kinds keyed
// on and off on their own time, a modelled AGC acting on the sum of signal and noise
// before detection (so that a carrier quiets the hiss), an envelope detector for AM,
// and dips and dropouts of the audio after it. Deterministic for a given seed.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "scan/band_analyser.h"

namespace pr2250::band {

// A small fast random source (xoshiro256**) with Gaussian samples from a table of the
// normal distribution's inverse, so that an hour of audio is generated in seconds.
class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& s : state_) s = splitMix(seed);
  }
  uint64_t next() {
    const uint64_t result = rotate(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotate(state_[3], 45);
    return result;
  }
  // In [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  int64_t integer(int64_t low, int64_t high) {  // both included
    return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
  }
  // Zero mean, unit variance.
  double gaussian() {
    if (spare_ == 0) {
      bits_ = next();
      spare_ = 4;
    }
    --spare_;
    const auto index = static_cast<uint16_t>(bits_);
    bits_ >>= 16;
    return normalTable()[index];
  }

 private:
  static uint64_t rotate(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // The inverse of the normal distribution at the middles of 65,536 equal slices,
  // scaled to unit variance.
  static const std::vector<double>& normalTable() {
    static const std::vector<double> table = [] {
      std::vector<double> t(65536);
      double sum = 0;
      for (size_t i = 0; i < t.size(); ++i) {
        t[i] = inverseNormal((static_cast<double>(i) + 0.5) / static_cast<double>(t.size()));
        sum += t[i] * t[i];
      }
      const double scale = 1 / std::sqrt(sum / static_cast<double>(t.size()));
      for (double& v : t) v *= scale;
      return t;
    }();
    return table;
  }
  // Acklam's rational approximation, good to about 1e-9.
  static double inverseNormal(double p) {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    const auto tail = [&](double q) {
      return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
             ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    };
    if (p < 0.02425) return tail(std::sqrt(-2 * std::log(p)));
    if (p > 1 - 0.02425) return -tail(std::sqrt(-2 * std::log(1 - p)));
    const double q = p - 0.5, r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }

  std::array<uint64_t, 4> state_{};
  uint64_t bits_ = 0;
  int spare_ = 0;
};

// A chain of sections.
struct Filter {
  std::vector<Biquad> sections;
  double run(double x) {
    for (Biquad& s : sections) x = s.run(x);
    return x;
  }
  // The power a unit white noise keeps through the chain (its impulse response's energy).
  double noiseGain() const {
    Filter copy = *this;
    for (Biquad& s : copy.sections) s.z1 = s.z2 = 0;
    double energy = 0;
    for (int i = 0; i < 1 << 17; ++i) {
      const double y = copy.run(i == 0 ? 1 : 0);
      energy += y * y;
    }
    return energy;
  }
};

// The speech band as the level is judged in (300 to 3,000 Hz, Butterworth).
inline Filter speechBand(int rate) {
  const double q = std::numbers::sqrt2 / 2;
  return {{Biquad::make(Biquad::Kind::kHighPass, 300, q, rate),
           Biquad::make(Biquad::Kind::kLowPass, 3000, q, rate)}};
}

// What the IF filter of the given index (0.1, 0.3, 1.2, 8.0 kHz) leaves of the audio of
// a product detector: narrow filters a band round 1 kHz, the widest everything to 4 kHz.
inline Filter ifFilter(uint16_t index, int rate) {
  const auto bandPass = [rate](double hz, double widthHz) {
    const double q = hz / widthHz;
    return Filter{{Biquad::make(Biquad::Kind::kBandPass, hz, q * 0.64, rate),
                   Biquad::make(Biquad::Kind::kBandPass, hz, q * 0.64, rate)}};
  };
  switch (index) {
    case 0:
      return bandPass(1000, 100);
    case 1:
      return bandPass(1000, 300);
    case 2:
      return bandPass(1000, 1200);
    default: {
      if (rate <= 8000) return {};
      const double q1 = 0.5412, q2 = 1.3066;  // fourth-order Butterworth
      return {{Biquad::make(Biquad::Kind::kLowPass, 4000, q1, rate),
               Biquad::make(Biquad::Kind::kLowPass, 4000, q2, rate)}};
    }
  }
}

// One cycle of a sine in 65,536 steps, read by a 32-bit phase.
inline double sine(uint32_t phase) {
  static const std::vector<double> table = [] {
    std::vector<double> t(65536);
    for (size_t i = 0; i < t.size(); ++i)
      t[i] = std::sin(2 * std::numbers::pi * static_cast<double>(i) / 65536.0);
    return t;
  }();
  return table[phase >> 16];
}
inline uint32_t phaseStep(double hz, int rate) {
  return static_cast<uint32_t>(std::llround(hz / rate * 4294967296.0) & 0xffffffff);
}

// A slow change of a level: a fade of `depthDb` (0 at its top) `hz` times a second.
struct Fading {
  double depthDb = 0;
  double hz = 0;
  double gainDb(double seconds, double phase) const {
    if (depthDb <= 0) return 0;
    return -depthDb * 0.5 * (1 - std::cos(2 * std::numbers::pi * hz * seconds + phase));
  }
};

// A time span in ms from the start of the audio, [from, to).
struct Span {
  int64_t fromMs = 0;
  int64_t toMs = 0;
  bool contains(int64_t ms) const { return ms >= fromMs && ms < toMs; }
};

// When a station is on the air.
struct Schedule {
  enum class Kind { kAlways, kPeriodic, kOvers };
  Kind kind = Kind::kAlways;
  int64_t onMs = 10'000;  // kPeriodic: on, then off, from phaseMs on
  int64_t offMs = 20'000;
  int64_t phaseMs = 0;
  // kOvers: overs and pauses of random lengths between these.
  int64_t onMinMs = 4'000, onMaxMs = 12'000;
  int64_t offMinMs = 6'000, offMaxMs = 30'000;

  std::vector<Span> spans(int64_t horizonMs, Random& random) const {
    std::vector<Span> out;
    switch (kind) {
      case Kind::kAlways:
        out.push_back({0, horizonMs});
        break;
      case Kind::kPeriodic:
        for (int64_t t = phaseMs - onMs - offMs; t < horizonMs; t += onMs + offMs)
          if (t + onMs > 0) out.push_back({std::max<int64_t>(t, 0), t + onMs});
        break;
      case Kind::kOvers:
        for (int64_t t = random.integer(0, offMaxMs); t < horizonMs;) {
          const int64_t on = random.integer(onMinMs, onMaxMs);
          out.push_back({t, t + on});
          t += on + random.integer(offMinMs, offMaxMs);
        }
        break;
    }
    return out;
  }
};

enum class Emission {
  kNone,         // the band's noise only
  kBeatNote,     // a steady carrier heard as a tone
  kCw,           // Morse keying of random text
  kRtty,         // two-tone FSK, 170 Hz shift, 45.45 baud, 5-bit characters
  kFax,          // FM tone 1,500 (black) to 2,300 Hz (white), 120 lines a minute
  kSsb,          // speech-like audio
  kAm,           // a carrier with speech (on an AM entry)
  kDeadCarrier,  // a carrier without modulation (on an AM entry)
};

// One entry of the band: how the receiver takes it and what is on it.
struct BandEntry {
  bool am = false;  // the receiver's envelope detector
  Emission emission = Emission::kNone;
  // Signal to noise in the speech band: for a tone, CW, RTTY and fax their power while
  // keyed; for SSB the power of the syllables; for AM the carrier's power against the
  // noise in the whole 8 kHz IF.
  double snrDb = 10;
  Schedule schedule;
  Fading fading;             // of the station
  double toneHz = 1000;      // beat note and CW pitch; RTTY's centre (mark 85 Hz below)
  double wpm = 18;           // CW
  double noiseOffsetDb = 0;  // this entry's band noise against the band's
  // AM: the depth of the modulation by speech, rms over its syllables. At 0.1 (peaks of
  // some 40 %) the speech under the AGC is about as loud as an empty channel's hiss,
  // and the hiss under the carrier quieter.
  double modulationRms = 0.1;
};

// What holds for every entry: the noise, its changes, crashes, dips and the receiver.
struct BandConditions {
  double noiseDbfs = -40;  // the hiss's power in the speech band, after the IF filter
  Fading noiseFading;      // each entry at a phase of its own
  // Steps of the hiss: the offsets (dB) taken in turn, each for stepPeriodMs.
  std::vector<double> hissStepsDb;
  int64_t hissStepPeriodMs = 15'000;
  double crashesPerMinute = 0;  // 10, 100 and 300 ms in turn, 10 to 30 dB over the hiss
  // Dips of the audio after the receiver (a mute, a sound card's silent periods): this
  // deep (infinity: digital silence), of these lengths in turn, at random times, and at
  // a step with the given chance.
  double dipsPerMinute = 0;
  double dipDepthDb = std::numeric_limits<double>::infinity();
  std::vector<int64_t> dipLengthsMs = {20, 100, 300, 1000, 3000};
  double dipAtStepChance = 0;
  bool agc = false;     // acting 10 dB above the hiss, attack 1 ms, recovery 20 dB/s
  uint16_t filter = 3;  // the IF filter's index
};

// Sources of a station's audio, each of mean-square 1 while keyed (AM: a modulation of
// mean-square 1 during syllables), paused while the receiver is elsewhere.
class Voice {
 public:
  Voice(int rate, uint64_t seed) : rate_(rate), random_(seed) {}
  // A new over starts with a syllable.
  void restart() {
    remaining_ = 0;
    syllablesLeftInWord_ = 0;
    wordsLeftInPhrase_ = static_cast<int>(random_.integer(3, 8));
    gap_ = true;
  }
  // Whether the last sample was part of a syllable.
  bool keyed() const { return !gap_; }
  double next() {
    if (remaining_ <= 0) advance();
    --remaining_;
    if (gap_) return 0;
    const double progress = 1 - static_cast<double>(remaining_) / length_;
    const double envelope = std::sin(std::numbers::pi * progress);
    if (fricative_ > 0) {
      --fricative_;
      return envelope * fricativeShape_.run(random_.gaussian()) * fricativeScale_;
    }
    phase_ += phaseStep(f0_ + (f1_ - f0_) * progress, rate_);
    double s = 0;
    for (size_t h = 0; h < weights_.size(); ++h)
      s += weights_[h] * sine(static_cast<uint32_t>((h + 1) * phase_));
    return envelope * s;
  }

 private:
  void advance() {
    if (!gap_) {
      gap_ = true;
      int64_t ms = random_.integer(10, 50);
      if (syllablesLeftInWord_ == 0) {
        ms = --wordsLeftInPhrase_ > 0 ? random_.integer(60, 250) : random_.integer(400, 1200);
        if (wordsLeftInPhrase_ <= 0) wordsLeftInPhrase_ = static_cast<int>(random_.integer(3, 8));
      }
      remaining_ = ms * rate_ / 1000;
      return;
    }
    if (syllablesLeftInWord_ == 0) syllablesLeftInWord_ = static_cast<int>(random_.integer(1, 4));
    --syllablesLeftInWord_;
    gap_ = false;
    length_ = static_cast<double>(random_.integer(80, 300) * rate_ / 1000);
    remaining_ = static_cast<int64_t>(length_);
    f0_ = random_.uniform(90, 240);
    f1_ = f0_ * random_.uniform(0.8, 1.2);
    fricative_ = random_.uniform() < 0.25 ? static_cast<int64_t>(length_ * 0.4) : 0;
    shapeSyllable();
  }
  // Harmonics up to 3.4 kHz under two formants, scaled so that the syllable's voiced
  // part (a sine envelope halves its power) has a mean square of one.
  void shapeSyllable() {
    const double formant1 = random_.uniform(300, 800), formant2 = random_.uniform(900, 2500);
    weights_.clear();
    double power = 0;
    for (int h = 1; h * f0_ < 3400; ++h) {
      const double f = h * f0_;
      const double d1 = (f - formant1) / 150, d2 = (f - formant2) / 250;
      const double w = 1 / (1 + d1 * d1) + 0.6 / (1 + d2 * d2) + 0.05;
      weights_.push_back(w);
      power += w * w / 2;
    }
    const double scale = std::sqrt(2 / power);
    for (double& w : weights_) w *= scale;
    if (fricativeShape_.sections.empty()) {
      fricativeShape_ = {{Biquad::make(Biquad::Kind::kHighPass, 2200, 0.7, rate_),
                          Biquad::make(Biquad::Kind::kLowPass, 3400, 0.7, rate_)}};
      fricativeScale_ = std::sqrt(2 * 0.3 / fricativeShape_.noiseGain());
    }
  }

  int rate_;
  Random random_;
  int64_t remaining_ = 0;
  double length_ = 1;
  bool gap_ = false;
  int syllablesLeftInWord_ = 0;
  int wordsLeftInPhrase_ = 5;
  double f0_ = 120, f1_ = 120;
  uint32_t phase_ = 0;
  std::vector<double> weights_;
  int64_t fricative_ = 0;
  Filter fricativeShape_;
  double fricativeScale_ = 0;
};

// Morse keying of random letters and figures, with 5 ms edges.
class Keyer {
 public:
  Keyer(int rate, double wpm, double hz, uint64_t seed)
      : rate_(rate),
        dotSamples_(static_cast<int64_t>(1.2 / wpm * rate)),
        edgeSamples_(rate / 200),
        step_(phaseStep(hz, rate)),
        random_(seed) {}
  void restart() {
    elements_.clear();
    position_ = 0;
  }
  // Whether the key was down at the last sample.
  bool keyed() const { return keyed_; }
  double next() {
    while (position_ >= static_cast<int64_t>(elements_.size()) * dotSamples_) queueCharacter();
    const auto element = static_cast<size_t>(position_ / dotSamples_);
    const int64_t within = position_ % dotSamples_;
    ++position_;
    phase_ += step_;
    keyed_ = elements_[element];
    if (!keyed_) return 0;
    // Raised-cosine edges where a key-down run begins or ends.
    double gain = 1;
    const bool startsRun = element == 0 || !elements_[element - 1];
    const bool endsRun = element + 1 >= elements_.size() || !elements_[element + 1];
    if (startsRun && within < edgeSamples_)
      gain = 0.5 - 0.5 * std::cos(std::numbers::pi * within / edgeSamples_);
    if (endsRun && dotSamples_ - within < edgeSamples_)
      gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (dotSamples_ - within) / edgeSamples_);
    return gain * std::numbers::sqrt2 * sine(phase_);
  }

 private:
  void queueCharacter() {
    static constexpr const char* kCodes[] = {
        ".-",    "-...",  "-.-.",  "-..",   ".",     "..-.",  "--.",   "....",  "..",
        ".---",  "-.-",   ".-..",  "--",    "-.",    "---",   ".--.",  "--.-",  ".-.",
        "...",   "-",     "..-",   "...-",  ".--",   "-..-",  "-.--",  "--..",  "-----",
        ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----."};
    if (position_ > 0) {
      elements_.erase(elements_.begin(),
                      elements_.begin() + static_cast<int64_t>(position_ / dotSamples_));
      position_ %= dotSamples_;
    }
    for (const char* c = kCodes[random_.integer(0, 35)]; *c; ++c) {
      elements_.insert(elements_.end(), *c == '.' ? 1 : 3, true);
      elements_.push_back(false);
    }
    // A word ends after about one character in five.
    elements_.insert(elements_.end(), random_.uniform() < 0.2 ? 6 : 2, false);
  }

  int rate_;
  int64_t dotSamples_;
  int64_t edgeSamples_;
  uint32_t step_;
  uint32_t phase_ = 0;
  Random random_;
  std::vector<bool> elements_;  // one per dot length, key down or up
  int64_t position_ = 0;        // samples into elements_
  bool keyed_ = false;
};

// Two-tone FSK with continuous phase: characters of a start bit (space), five random
// bits and one and a half stop bits (mark), back to back.
class Rtty {
 public:
  Rtty(int rate, double centreHz, uint64_t seed)
      : bitSamples_(rate / 45.45),
        mark_(phaseStep(centreHz - 85, rate)),
        space_(phaseStep(centreHz + 85, rate)),
        random_(seed) {}
  void restart() { position_ = kFrameBits * bitSamples_; }
  double next() {
    if (position_ >= kFrameBits * bitSamples_) {
      position_ = 0;
      for (bool& b : data_) b = random_.uniform() < 0.5;
    }
    const auto bit = static_cast<int>(position_ / bitSamples_);
    position_ += 1;
    const bool mark = bit == 0 ? false : bit <= 5 ? data_[static_cast<size_t>(bit - 1)] : true;
    phase_ += mark ? mark_ : space_;
    return std::numbers::sqrt2 * sine(phase_);
  }

 private:
  static constexpr double kFrameBits = 7.5;
  double bitSamples_;
  uint32_t mark_, space_;
  uint32_t phase_ = 0;
  Random random_;
  std::array<bool, 5> data_{};
  double position_ = kFrameBits * 1e9;
};

// HF fax: an FM tone from 1,500 Hz (black) to 2,300 Hz (white), runs of random shade,
// two lines a second each opening with a short white pulse.
class Fax {
 public:
  Fax(int rate, uint64_t seed)
      : rate_(rate),
        lineSamples_(rate / 2),
        smooth_(1 - std::exp(-1000.0 / (8 * rate))),
        random_(seed) {}
  void restart() { position_ = 0; }
  double next() {
    const int64_t inLine = position_++ % lineSamples_;
    if (runLeft_-- <= 0) {
      target_ = random_.uniform() < 0.5 ? random_.uniform(0.7, 1) : random_.uniform(0, 0.4);
      runLeft_ = random_.integer(2, 30) * rate_ / 1000;
    }
    // Each line opens with a short white pulse.
    const double value = inLine < lineSamples_ / 20 ? 1 : target_;
    shade_ += (value - shade_) * smooth_;
    phase_ += phaseStep(1500 + 800 * shade_, rate_);
    return std::numbers::sqrt2 * sine(phase_);
  }

 private:
  int rate_;
  int64_t lineSamples_;
  double smooth_;
  Random random_;
  int64_t position_ = 0;
  int64_t runLeft_ = 0;
  double target_ = 1, shade_ = 1;
  uint32_t phase_ = 0;
};

// The receiver tuned to one entry of a band at a time, from the start of the audio on.
class BandReceiver {
 public:
  // `horizonMs`: how far the stations' schedules and the band's events are laid out.
  BandReceiver(int rate, BandConditions band, std::vector<BandEntry> entries, int64_t horizonMs,
               uint64_t seed = 1)
      : rate_(rate),
        band_(std::move(band)),
        random_(seed),
        crashRandom_(seed * 104729 + 3),
        crashImpulseChance_(std::min(1.0, 2000.0 / rate)),
        keyed_(static_cast<size_t>(std::max<int64_t>(horizonMs, 0)), 0),
        signalPower_(keyed_.size(), 0.0F),
        signalInBand_(speechBand(rate)) {
    Random plan(seed * 7919 + 17);
    for (size_t i = 0; i < entries.size(); ++i) {
      stations_.emplace_back(rate, entries[i], horizonMs, plan, seed + 1000 * (i + 1));
    }
    layOutCrashes(horizonMs, plan);
    layOutDips(horizonMs, plan);
    calibrate();
  }

  int rate() const { return rate_; }
  int64_t nowMs() const { return sample_ * 1000 / rate_; }
  size_t tunedEntry() const { return tuned_; }
  const BandEntry& entry(size_t index) const { return stations_[index].entry; }
  size_t entries() const { return stations_.size(); }
  // When the entry's station is on the air; none for an entry without one.
  const std::vector<Span>& onAir(size_t index) const { return stations_[index].spans; }
  const std::vector<Span>& crashes() const { return crashSpans_; }
  // Whether the station tuned at `ms` was keyed then (a syllable, the key down, a
  // carrier), for the milliseconds generated so far.
  bool keyedAt(int64_t ms) const {
    return ms >= 0 && static_cast<size_t>(ms) < keyed_.size() && keyed_[static_cast<size_t>(ms)];
  }
  // For the station tuned at `ms` (not AM), its power in the speech band over that
  // millisecond over the hiss's, for the milliseconds generated so far.
  double bandSnrAt(int64_t ms) const {
    if (ms < 0 || static_cast<size_t>(ms) >= signalPower_.size()) return 0;
    return signalPower_[static_cast<size_t>(ms)] / std::pow(10, hissDbfs(tuned_, ms) / 10);
  }
  // The station's signal to noise on `index` at `ms`, with its fading.
  double signalSnrDb(size_t index, int64_t ms) const {
    const Station& st = stations_[index];
    return st.entry.snrDb + st.entry.fading.gainDb(static_cast<double>(ms) / 1000, st.fadePhase);
  }
  // The band's hiss, in the speech band, as the receiver gives it now on `index`.
  double hissDbfs(size_t index, int64_t ms) const {
    return band_.noiseDbfs + stations_[index].entry.noiseOffsetDb + hissStepDb(ms) +
           band_.noiseFading.gainDb(ms / 1000.0, stations_[index].noisePhase);
  }

  // Retunes; the AGC keeps its gain, as a receiver's does.
  void tune(size_t index) {
    tuned_ = index;
    levelsAtMs_ = -1;
    if (band_.dipAtStepChance > 0 && random_.uniform() < band_.dipAtStepChance) {
      const int64_t at = nowMs() + random_.integer(0, 200);
      const int64_t length = band_.dipLengthsMs[stepDips_++ % band_.dipLengthsMs.size()];
      stepDip_ = Span{at, at + length};
    }
  }

  // The next `ms` of the tuned entry's audio, 16-bit mono.
  std::vector<int16_t> next(int64_t ms) {
    std::vector<int16_t> out(static_cast<size_t>(ms * rate_ / 1000));
    Station& st = stations_[tuned_];
    for (int16_t& s : out) s = quantise(sampleOf(st));
    return out;
  }

 private:
  struct Station {
    Station(int rate, const BandEntry& e, int64_t horizonMs, Random& plan, uint64_t seed)
        : entry(e),
          voice(rate, seed),
          keyer(rate, e.wpm, e.toneHz, seed + 1),
          rtty(rate, e.toneHz, seed + 2),
          fax(rate, seed + 3),
          beatStep(phaseStep(e.toneHz, rate)),
          noisePhase(plan.uniform(0, 2 * std::numbers::pi)),
          fadePhase(plan.uniform(0, 2 * std::numbers::pi)) {
      if (e.emission != Emission::kNone) spans = e.schedule.spans(horizonMs, plan);
    }
    bool onAirAt(int64_t ms) {
      while (next < spans.size() && spans[next].toMs <= ms) ++next;
      const bool on = next < spans.size() && spans[next].contains(ms);
      if (on && startedSpan != next) {
        startedSpan = next;
        voice.restart();
        keyer.restart();
        rtty.restart();
        fax.restart();
      }
      return on;
    }
    // The station's own audio (AM: its modulation), of mean-square one while keyed.
    double content() {
      switch (entry.emission) {
        case Emission::kBeatNote:
          beatPhase += beatStep;
          return std::numbers::sqrt2 * sine(beatPhase);
        case Emission::kCw:
          return keyer.next();
        case Emission::kRtty:
          return rtty.next();
        case Emission::kFax:
          return fax.next();
        case Emission::kSsb:
        case Emission::kAm:
          return voice.next();
        case Emission::kNone:
        case Emission::kDeadCarrier:
          return 0;
      }
      return 0;
    }

    // Whether the last sample of content() carried the station's signal.
    bool keyed() const {
      switch (entry.emission) {
        case Emission::kCw:
          return keyer.keyed();
        case Emission::kSsb:
          return voice.keyed();
        default:  // a carrier is a signal with or without its speech
          return true;
      }
    }

    BandEntry entry;
    std::vector<Span> spans;
    size_t next = 0;
    size_t startedSpan = std::numeric_limits<size_t>::max();
    Voice voice;
    Keyer keyer;
    Rtty rtty;
    Fax fax;
    uint32_t beatStep;
    uint32_t beatPhase = 0;
    double noisePhase;
    double fadePhase;
  };

  void layOutCrashes(int64_t horizonMs, Random& plan) {
    if (band_.crashesPerMinute <= 0) return;
    static constexpr int64_t kLengths[] = {10, 100, 300};
    double t = 0;
    for (int i = 0;; ++i) {
      t += -std::log(1 - plan.uniform()) * 60'000 / band_.crashesPerMinute;
      if (t >= static_cast<double>(horizonMs)) break;
      const auto from = static_cast<int64_t>(t);
      crashSpans_.push_back({from, from + kLengths[i % 3]});
      crashAmplitudes_.push_back(std::pow(10, plan.uniform(10, 30) / 20));
    }
  }
  void layOutDips(int64_t horizonMs, Random& plan) {
    if (band_.dipsPerMinute <= 0) return;
    double t = 0;
    for (size_t i = 0;; ++i) {
      t += -std::log(1 - plan.uniform()) * 60'000 / band_.dipsPerMinute;
      if (t >= static_cast<double>(horizonMs)) break;
      const auto from = static_cast<int64_t>(t);
      dipSpans_.push_back({from, from + band_.dipLengthsMs[i % band_.dipLengthsMs.size()]});
    }
  }

  // Scales the white noise so that the hiss has the band's level in the speech band after
  // the IF filter (AM: after the envelope detector, without a carrier), and sets the AGC
  // to act 10 dB above the hiss's whole power before detection.
  void calibrate() {
    const Filter ssbIf = ifFilter(band_.filter, rate_);
    Filter throughBand = ssbIf;
    for (const Biquad& s : speechBand(rate_).sections) throughBand.sections.push_back(s);
    const double noiseBand = std::pow(10, band_.noiseDbfs / 10);
    ssbNoiseScale_ = std::sqrt(noiseBand / throughBand.noiseGain());
    ssbAgcThreshold_ = 10 * ssbNoiseScale_ * ssbNoiseScale_ * ssbIf.noiseGain();
    ssbIf_ = ssbIf;
    // AM: I and Q low-passed to half the 8 kHz IF; the envelope of noise alone measured.
    amIf_ = ifFilter(3, rate_);
    amIfQ_ = amIf_;
    const double perComponent = amIf_.noiseGain();
    Random r(12345);
    Filter i = amIf_, q = amIf_, band = speechBand(rate_);
    Biquad dc = Biquad::make(Biquad::Kind::kHighPass, 30, std::numbers::sqrt2 / 2, rate_);
    double sum = 0;
    const int n = rate_ * 8;
    for (int k = 0; k < n; ++k) {
      const double y = band.run(dc.run(std::hypot(i.run(r.gaussian()), q.run(r.gaussian()))));
      if (k >= rate_ / 2) sum += y * y;
    }
    const double envelopeBand = sum / (n - rate_ / 2);
    amNoiseScale_ = std::sqrt(noiseBand / envelopeBand);
    const double componentPower = amNoiseScale_ * amNoiseScale_ * perComponent;
    amAgcThreshold_ = 10 * 2 * componentPower;
    // The carrier's power against the noise in the whole IF.
    amNoiseInIf_ = 2 * componentPower;
    amDc_ = dc;
  }

  double hissStepDb(int64_t ms) const {
    if (band_.hissStepsDb.empty()) return 0;
    return band_
        .hissStepsDb[static_cast<size_t>(ms / band_.hissStepPeriodMs) % band_.hissStepsDb.size()];
  }
  // A static crash's impulses at this sample, in phase and in quadrature, against the
  // hiss's white noise (zero outside a crash): impulses of Gaussian strength at random
  // instants, so broadband without a period, under the crash's smooth envelope.
  std::pair<double, double> crashNoise(int64_t ms) {
    while (crashNext_ < crashSpans_.size() && crashSpans_[crashNext_].toMs <= ms) ++crashNext_;
    if (crashNext_ >= crashSpans_.size() || !crashSpans_[crashNext_].contains(ms)) return {0, 0};
    if (crashRandom_.uniform() >= crashImpulseChance_) return {0, 0};
    const Span& crash = crashSpans_[crashNext_];
    const double into =
        static_cast<double>(sample_) / rate_ - static_cast<double>(crash.fromMs) / 1000;
    const double gain =
        crashAmplitudes_[crashNext_] * crashEnvelope(into, crash) / std::sqrt(crashImpulseChance_);
    return {gain * crashRandom_.gaussian(), gain * crashRandom_.gaussian()};
  }
  // A crash's envelope `seconds` into it: a quick smooth rise and an exponential decay of
  // a time constant of half the crash's length, of mean square one over the crash.
  static double crashEnvelope(double seconds, const Span& crash) {
    const double length = static_cast<double>(crash.toMs - crash.fromMs) / 1000;
    const double rise = std::min(0.002, length / 5);
    const double shape =
        seconds < rise ? std::pow(std::sin(seconds / rise * std::numbers::pi / 2), 2) : 1.0;
    // The mean square of exp(-2t/(length/2)) over the crash, without the rise.
    static const double kMeanSquare = (1 - std::exp(-4.0)) / 4;
    return shape * std::exp(-2 * seconds / length) / std::sqrt(kMeanSquare);
  }
  double dipGain(int64_t ms) {
    while (dipNext_ < dipSpans_.size() && dipSpans_[dipNext_].toMs <= ms) ++dipNext_;
    const bool dipped = (dipNext_ < dipSpans_.size() && dipSpans_[dipNext_].contains(ms)) ||
                        (stepDip_ && stepDip_->contains(ms));
    if (!dipped) return 1;
    return std::isinf(band_.dipDepthDb) ? 0 : std::pow(10, -band_.dipDepthDb / 20);
  }

  // The AGC's gain for a detector input of power `power`.
  double agc(double power, double threshold) {
    if (!band_.agc) return 1;
    agcPower_ += (power - agcPower_) * agcSmooth_;
    const double wanted = agcPower_ > threshold ? threshold / agcPower_ : 1;
    agcGain2_ = std::min(wanted, agcGain2_ * agcRecovery_);
    return std::sqrt(agcGain2_);
  }

  double sampleOf(Station& st) {
    const int64_t ms = sample_ * 1000 / rate_;
    const double seconds = static_cast<double>(sample_) / rate_;
    ++sample_;
    if (ms != levelsAtMs_) updateLevels(st, ms, seconds);
    const bool on = st.onAirAt(ms);
    const double content = on ? st.content() : 0;
    if (on && st.keyed() && static_cast<size_t>(ms) < keyed_.size())
      keyed_[static_cast<size_t>(ms)] = 1;
    if (!st.entry.am && static_cast<size_t>(ms) < signalPower_.size()) {
      const double inBand = signalInBand_.run(on ? signalAmplitude_ * content : 0);
      signalPower_[static_cast<size_t>(ms)] += static_cast<float>(inBand * inBand * 1000 / rate_);
    }
    const auto [crashI, crashQ] = crashNoise(ms);
    double audio;
    if (st.entry.am) {
      const double carrier = on ? carrier_ : 0;
      const double envelope = carrier * std::max(0.0, 1 + st.entry.modulationRms * content);
      const double noise = amNoiseScale_ * hissGain_;
      const double iSample = envelope + amIf_.run((random_.gaussian() + crashI) * noise);
      const double qSample = amIfQ_.run((random_.gaussian() + crashQ) * noise);
      const double power = iSample * iSample + qSample * qSample;
      const double gain = agc(power, amAgcThreshold_);
      audio = amDc_.run(gain * std::sqrt(power));
    } else {
      const double signal = on ? signalAmplitude_ * content : 0;
      const double noise = (random_.gaussian() + crashI) * ssbNoiseScale_ * hissGain_;
      const double x = ssbIf_.run(signal + noise);
      audio = x * agc(x * x, ssbAgcThreshold_);
    }
    return audio * dipGain(ms);
  }
  // Levels that change slowly, once a millisecond.
  void updateLevels(const Station& st, int64_t ms, double seconds) {
    levelsAtMs_ = ms;
    const double hissDb =
        st.entry.noiseOffsetDb + hissStepDb(ms) + band_.noiseFading.gainDb(seconds, st.noisePhase);
    hissGain_ = std::pow(10, hissDb / 20);
    const double fadeDb = st.entry.fading.gainDb(seconds, st.fadePhase);
    const double signalPower = std::pow(10, (band_.noiseDbfs + st.entry.snrDb + fadeDb) / 10);
    signalAmplitude_ = std::sqrt(signalPower);
    carrier_ = std::sqrt(amNoiseInIf_ * std::pow(10, (st.entry.snrDb + fadeDb) / 10));
  }
  static int16_t quantise(double x) {
    return static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 32767.0 / 32768) * 32768));
  }

  int rate_;
  BandConditions band_;
  Random random_;
  Random crashRandom_;
  double crashImpulseChance_;       // per sample: some 2,000 impulses a second
  std::vector<uint8_t> keyed_;      // per ms
  std::vector<float> signalPower_;  // per ms, the tuned station's in the speech band
  Filter signalInBand_;
  std::vector<Station> stations_;
  size_t tuned_ = 0;
  int64_t sample_ = 0;
  std::vector<Span> crashSpans_;
  std::vector<double> crashAmplitudes_;  // each crash's rms against the hiss's
  size_t crashNext_ = 0;
  std::vector<Span> dipSpans_;
  size_t dipNext_ = 0;
  std::optional<Span> stepDip_;
  size_t stepDips_ = 0;
  Filter ssbIf_, amIf_, amIfQ_;
  Biquad amDc_;
  double ssbNoiseScale_ = 0, ssbAgcThreshold_ = 0;
  double amNoiseScale_ = 0, amAgcThreshold_ = 0, amNoiseInIf_ = 0;
  double agcPower_ = 0;
  double agcGain2_ = 1;
  double agcSmooth_ = 1 - std::exp(-1000.0 / rate_);  // 1 ms
  double agcRecovery_ = std::pow(10, 2.0 / rate_);    // 20 dB/s
  int64_t levelsAtMs_ = -1;
  double hissGain_ = 1, signalAmplitude_ = 0, carrier_ = 0;
};

}  // namespace pr2250::band
