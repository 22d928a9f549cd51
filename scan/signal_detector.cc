// SPDX-License-Identifier: GPL-3.0-or-later
// The flatness of the recent spectrum, the judging of a block and the floor's following.
#include "scan/signal_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pr2250 {
namespace {

// The spectrum judged is the mean of this many blocks (80 ms), which brings band noise's
// flatness near 0.9 and keeps a tone's or a voice's well under it.
constexpr size_t kHistoryBlocks = 4;
constexpr size_t kFewestBlocksJudged = 3;
constexpr double kFlatNoise = 0.7;
// How fast the floor follows, per block: noise within a couple of seconds at any level;
// what is neither noise nor a signal (a weak one, or noise through a new filter) within
// some ten seconds; the quieting of an AM entry slowly, so that a drop of the band's noise
// alone ends as a hold does.
constexpr double kNoiseWeight = 0.05;
constexpr double kUnsureWeight = 0.005;
constexpr double kQuietingWeight = 0.0004;
// An AM entry quiet for this many blocks (300 ms) holds a carrier; a shorter dip is a fade.
constexpr int kQuietingBlocks = 15;
constexpr double kShapeLearningDb = 1;
// Louder noise lasting this many blocks (500 ms) is the band's new level, not a crash.
constexpr int kLouderBlocks = 25;
// A quieting that rises by more than this is the AGC recovering, not a carrier.
constexpr double kSteadyQuietDb = 2.5;
constexpr double kTiny = 1e-30;
// A bin whose power varies this little from block to block holds a tone: band noise's
// varies about as much as it is.
constexpr double kSteadyPeakSpread = 0.35;
// A history this far from flat is a tone, even when one block holds it (noise alone gives
// one block about 0.56): a single block over the margin is then enough.
constexpr double kToneFlat = 0.35;
// A history from at least this many blocks' worth of power is judged on two blocks in a
// row, and a structured one from three on half the margin: a dot of fast CW or a syllable
// under the AGC is two or three blocks long. Fewer is one or two loud blocks, whose
// spectrum alone is not flat even for noise (a step or the end of a dip).
constexpr double kTwoBlocksOf = 2.2;
constexpr double kHalfMarginBlocksOf = 3;
// The floor's shape is known, not still being learned, after this many blocks' worth: only
// then does a narrow filter's noise look flat against it.
constexpr double kShapeKnownBlocks = 20;
// On an AM entry a structured history at any level is heard, once it is not one block's (a
// static crash's).
constexpr double kAmBlocksOf = 2;
// An AM entry's audio falling under the floor this soon (1 s) after a signal over the margin
// is that signal ending (a carrier heard without the AGC), not a carrier's quieting.
constexpr int kQuietAfterSignalBlocks = 50;
// Within this long (2 s) of a signal, three blocks in a row go on with it on the plain
// flatness: the last syllables of an over, after a pause, are often no clearer than that.
constexpr int kGoingOnBlocks = 100;

// The flatness band noise stays above when the history holds `blocks` blocks' worth of
// power: the mean of fewer periodograms is less flat (one alone about 0.56) and varies
// more. About kFlatNoise at four.
double noiseFlatnessFloor(double blocks) {
  return std::exp(-0.5 / blocks - 1 / (12 * blocks * blocks) - 0.456 / std::sqrt(blocks));
}

// A bin carries the noise's power when its shape is at least this part of the shape's
// peak: outside a narrow filter's passband, where the noise is all but gone, a tone's
// leakage would look like power spread over the band.
constexpr double kCarryingShare = 0.15;

// The geometric mean over the arithmetic mean of power / shape, over the bins the shape
// says carry power (all, without one): 1 when the two agree.
double flatnessAgainst(const std::vector<float>& power, const std::vector<float>* shape) {
  const double least =
      shape != nullptr ? kCarryingShare * *std::max_element(shape->begin(), shape->end()) : 0;
  double logSum = 0;
  double sum = 0;
  int bins = 0;
  for (size_t i = 0; i < power.size(); ++i) {
    if (shape != nullptr && (*shape)[i] < least) continue;
    const double s = shape != nullptr ? std::max<double>((*shape)[i], 1e-6) : 1.0;
    const double x = power[i] / s + kTiny;
    logSum += std::log(x);
    sum += x;
    ++bins;
  }
  if (bins == 0) return 1;
  return std::exp(logSum / bins) / (sum / bins);
}

}  // namespace

void SignalDetector::restart(std::optional<NoiseFloor> floor, bool envelopeDetector) {
  floor_ = std::move(floor);
  envelopeDetector_ = envelopeDetector;
  run_ = 0;
  firmRun_ = 0;
  gap_ = 0;
  quietRun_ = 0;
  louderRun_ = 0;
  sinceRaised_ = kQuietAfterSignalBlocks;
  sinceSignal_ = kGoingOnBlocks;
  quietAfterSignal_ = false;
}

std::optional<double> SignalDetector::floorDb() const {
  if (!floor_) return std::nullopt;
  return floor_->levelDb;
}

void SignalDetector::skip() {
  historyCount_ = 0;
  run_ = 0;
  firmRun_ = 0;
  gap_ = 0;
  quietRun_ = 0;
  louderRun_ = 0;
  sinceRaised_ = kQuietAfterSignalBlocks;
  sinceSignal_ = kGoingOnBlocks;
  quietAfterSignal_ = false;
}

void SignalDetector::listen(const BandBlock& block) { remember(block); }

void SignalDetector::remember(const BandBlock& block) {
  const size_t n = block.spectrum.size();
  if (historySum_.size() != n) {
    history_.assign(kHistoryBlocks, std::vector<float>(n, 0.0F));
    historySum_.assign(n, 0.0F);
    historyCount_ = 0;
  }
  std::copy(block.spectrum.begin(), block.spectrum.end(), history_[historyNext_].begin());
  historyNext_ = (historyNext_ + 1) % kHistoryBlocks;
  historyCount_ = std::min(historyCount_ + 1, kHistoryBlocks);
  // Summed afresh: a running sum would drift across levels 30 dB apart.
  std::fill(historySum_.begin(), historySum_.end(), 0.0F);
  for (size_t b = 0; b < historyCount_; ++b) {
    const std::vector<float>& past =
        history_[(historyNext_ + kHistoryBlocks - 1 - b) % kHistoryBlocks];
    for (size_t i = 0; i < n; ++i) historySum_[i] += past[i];
  }
}

double SignalDetector::effectiveBlocks() const {
  double sum = 0;
  double squares = 0;
  for (size_t b = 0; b < historyCount_; ++b) {
    double power = 0;
    for (const float p : history_[(historyNext_ + kHistoryBlocks - 1 - b) % kHistoryBlocks])
      power += p;
    sum += power;
    squares += power * power;
  }
  return squares > 0 ? sum * sum / squares : 0;
}

bool SignalDetector::steadyPeak() const {
  if (historyCount_ < kFewestBlocksJudged || historySum_.empty()) return false;
  const auto peak = static_cast<size_t>(std::max_element(historySum_.begin(), historySum_.end()) -
                                        historySum_.begin());
  const double mean = historySum_[peak] / static_cast<double>(historyCount_);
  if (mean <= 0) return false;
  double spread = 0;
  for (size_t b = 0; b < historyCount_; ++b) {
    const double d =
        history_[(historyNext_ + kHistoryBlocks - 1 - b) % kHistoryBlocks][peak] - mean;
    spread += d * d;
  }
  return std::sqrt(spread / static_cast<double>(historyCount_)) / mean < kSteadyPeakSpread;
}

double SignalDetector::noiseUnderPeaksDb(double levelDb) const {
  std::vector<float> sorted(historySum_);
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                   sorted.end());
  const double median = sorted[sorted.size() / 2];
  double total = 0;
  for (const float p : historySum_) total += p;
  if (median <= 0 || total <= 0) return levelDb;
  // The median bin of band noise holds ln 2 of a mean bin's power.
  return levelDb +
         10 * std::log10(median / std::numbers::ln2 * static_cast<double>(sorted.size()) / total);
}

double SignalDetector::flatness() const {
  if (historyCount_ < kFewestBlocksJudged || historySum_.empty()) return 1;
  const std::vector<float>* shape =
      floor_ && floor_->shape.size() == historySum_.size() ? &floor_->shape : nullptr;
  const double asHeard = flatnessAgainst(historySum_, nullptr);
  return shape == nullptr ? asHeard : std::max(asHeard, flatnessAgainst(historySum_, shape));
}

void SignalDetector::follow(const BandBlock& block, double levelWeight, double shapeWeight) {
  NoiseFloor& f = *floor_;
  f.levelDb += (block.levelDb - f.levelDb) * levelWeight;
  const size_t n = block.spectrum.size();
  if (n == 0 || shapeWeight == 0) return;
  f.shapeLearned = std::min(f.shapeLearned + shapeWeight, kShapeKnownBlocks);
  double mean = 0;
  for (const float p : block.spectrum) mean += p;
  mean /= static_cast<double>(n);
  if (mean <= 0) return;
  if (f.shape.size() != n) f.shape.assign(n, 1.0F);
  for (size_t i = 0; i < n; ++i) {
    f.shape[i] += static_cast<float>((block.spectrum[i] / mean - f.shape[i]) * shapeWeight);
  }
}

BlockVerdict SignalDetector::observe(const BandBlock& block) {
  remember(block);
  const bool tonal = steadyPeak();
  // A tone already there when listening begins is not the floor: the noise between its
  // bins is.
  if (!floor_) floor_ = NoiseFloor{tonal ? noiseUnderPeaksDb(block.levelDb) : block.levelDb, {}};
  BlockVerdict v;
  v.levelDb = block.levelDb;
  v.floorDb = floor_->levelDb;
  v.flatness = flatness();
  const bool structured = v.flatness < kFlatNoise;
  const double half = settings_.marginDb / 2;
  // Once heard, a signal stays heard down to half the margin: a steady one near the margin
  // would otherwise slip under it now and then and be taken into the floor.
  const bool raised = v.levelDb >= v.floorDb + (run_ > 0 ? half : settings_.marginDb);
  // Under the AGC a carrier on an AM entry quiets the audio; half the margin tells it.
  // It is steady there, where the AGC recovering after a static crash lets the level rise.
  const bool quiet = envelopeDetector_ && v.levelDb <= v.floorDb - half;
  if (!quiet || quietRun_ == 0 || v.levelDb < quietLowestDb_) quietLowestDb_ = v.levelDb;
  if (!quiet) {
    quietAfterSignal_ = false;
  } else if (quietRun_ == 0 && sinceRaised_ < kQuietAfterSignalBlocks) {
    quietAfterSignal_ = true;
  }
  const bool quieting = quiet && !quietAfterSignal_ && v.levelDb <= quietLowestDb_ + kSteadyQuietDb;
  const double blocksOf = effectiveBlocks();
  // Against a shape still to learn, noise through a narrow filter is not flat either: only
  // the run of blocks over the margin tells it then.
  const bool shapeKnown = floor_->shapeLearned >= kShapeKnownBlocks;
  // A history of several blocks that is not flat is a signal's at half the margin already:
  // under the AGC a syllable stands only some 5 dB above the hiss.
  const bool plainlyStructured =
      structured && shapeKnown && blocksOf >= kHalfMarginBlocksOf && v.levelDb >= v.floorDb + half;
  const bool heard = structured && (raised || plainlyStructured ||
                                    (envelopeDetector_ && !quieting && blocksOf >= kAmBlocksOf));
  // One block unheard within a run does not end it: a dot of fast CW or a consonant is
  // shorter than two blocks.
  gap_ = heard ? 0 : gap_ + 1;
  run_ = heard ? run_ + 1 : gap_ > 1 ? 0 : run_;
  sinceRaised_ = heard && v.levelDb >= v.floorDb + settings_.marginDb
                     ? 0
                     : std::min(sinceRaised_ + 1, kQuietAfterSignalBlocks);
  firmRun_ = heard && shapeKnown && blocksOf >= kTwoBlocksOf ? firmRun_ + 1 : 0;
  quietRun_ = quieting ? quietRun_ + 1 : 0;
  louderRun_ = !structured && v.levelDb > v.floorDb + half ? louderRun_ + 1 : 0;
  v.looksLikeSignal = heard || quieting;
  const bool tone =
      heard && shapeKnown && v.flatness < kToneFlat && v.levelDb >= v.floorDb + settings_.marginDb;
  // Three blocks in a row begin a signal only on a history less flat than noise's of as
  // many blocks: the loud blocks after a dip or a crash on an AM entry are not.
  const bool longRun =
      run_ >= settings_.minBlocks && (sinceSignal_ < kGoingOnBlocks ||
                                      (blocksOf > 0 && v.flatness < noiseFlatnessFloor(blocksOf)));
  v.signal = (heard && (longRun || firmRun_ >= 2 || tone)) || quietRun_ >= kQuietingBlocks;
  sinceSignal_ = v.signal ? 0 : std::min(sinceSignal_ + 1, kGoingOnBlocks);
  if (quieting) {
    follow(block, kQuietingWeight, kQuietingWeight);
  } else if (!structured || v.levelDb < v.floorDb) {
    // Louder noise is followed once it has lasted, and on an AM entry only slowly: a static
    // crash, or a carrier heard without the AGC, must not lift the floor, or the hiss after
    // it would be a carrier's quieting.
    const bool passing = louderRun_ > 0 && (envelopeDetector_ || louderRun_ < kLouderBlocks);
    follow(block, passing ? kUnsureWeight : kNoiseWeight, passing || tonal ? 0 : kNoiseWeight);
  } else if (!heard && !tonal) {
    // Neither noise nor a signal: a weak signal, or noise through a filter whose shape is
    // still to learn. The shape learns only from what is no louder than the floor, and
    // nothing is learned from a steady tone under the margin, so that a carrier heard
    // from the start does not become part of the noise.
    follow(block, kUnsureWeight, v.levelDb < v.floorDb + kShapeLearningDb ? kUnsureWeight : 0);
  }
  return v;
}

}  // namespace pr2250
