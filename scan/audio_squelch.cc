// SPDX-License-Identifier: GPL-3.0-or-later
// The squelch's blocks, per-entry floors and hold rule.
#include "scan/audio_squelch.h"

#include <algorithm>

namespace pr2250 {

AudioSquelch::AudioSquelch(platform::AudioSource& source, const platform::Clock& clock)
    : source_(source),
      clock_(clock),
      analyser_(source.rate()),
      settledMs_(clock.monotonicMs() + kSettleMs) {
  setSettings(settings_);
}

void AudioSquelch::setSettings(const AudioScanSettings& settings) {
  settings_ = settings;
  detector_.setMarginDb(settings.marginDb);
}

void AudioSquelch::service() {
  const bool wasCapturing = source_.capturing();
  samples_.clear();
  source_.service(samples_);
  if (!source_.capturing()) {
    aboveFloor_.reset();
    endHold(HoldEnd::AudioLost);
    return;
  }
  const int64_t now = clock_.monotonicMs();
  // Back from a loss: the card starts afresh, perhaps at another rate.
  if (!wasCapturing) {
    analyser_ = BandAnalyser(source_.rate());
    detector_.skip();
    settledMs_ = std::max(settledMs_, now + kSettleMs);
  }
  if (listener_ != nullptr) listener_->audioRead(samples_, source_.rate(), !wasCapturing);
  analyser_.feed(samples_, [&](const BandBlock& block) { judge(block, now); });
  followHold();
}

void AudioSquelch::judge(const BandBlock& block, int64_t nowMs) {
  // Digital silence is a device giving nothing (a plugin between two files, a muted
  // input, a short read padded with zeros): judged, it would pull the floor down.
  if (block.silent) {
    detector_.skip();
    return;
  }
  if (nowMs < settledMs_) {
    detector_.listen(block);
    return;
  }
  // Without an entry held (before the scan's first step, or after it) the floor is still
  // followed, so that the first entry starts from the band's noise.
  const BlockVerdict v = detector_.observe(block);
  aboveFloor_ = v.levelDb - v.floorDb;
  if (hold_) {
    hold_->peakAboveFloorDb = std::max(hold_->peakAboveFloorDb, *aboveFloor_);
    levelSumDb_ += *aboveFloor_;
    ++levelBlocks_;
    hold_->floorDb = v.floorDb;
  }
  if (!entry_ || !v.signal) return;
  if (!firstSignalMs_) firstSignalMs_ = nowMs;
  lastSignalMs_ = nowMs;
  // The mean of the signal heard: the noise of the hang time after it is left out.
  if (hold_) hold_->meanAboveFloorDb = levelSumDb_ / static_cast<double>(levelBlocks_);
}

void AudioSquelch::keepFloor() {
  if (!detector_.floor()) return;
  if (entry_) floors_[*entry_] = *detector_.floor();
  bandFloors_[reception_.filter] = *detector_.floor();
}

void AudioSquelch::tuned(const ScanEntryKey& entry, TunedReception reception, std::string comment) {
  endHold(HoldEnd::Left);
  if (listener_ != nullptr) listener_->retuned();
  keepFloor();
  entry_ = entry;
  comment_ = std::move(comment);
  reception_ = reception;
  std::optional<NoiseFloor> start;
  if (const auto known = floors_.find(entry); known != floors_.end()) {
    start = known->second;
  } else if (const auto band = bandFloors_.find(reception.filter); band != bandFloors_.end()) {
    start = band->second;
  } else if (detector_.floor()) {
    // Through a filter not heard before: the level heard last, the shape still to learn.
    start = NoiseFloor{detector_.floor()->levelDb, {}};
  }
  detector_.restart(std::move(start), reception.envelopeDetector);
  const int64_t now = clock_.monotonicMs();
  settledMs_ = std::max(settledMs_, now + kSettleMs);
  firstSignalMs_.reset();
  lastSignalMs_.reset();
  released_ = false;
  lockedOut_ = false;
  aboveFloor_.reset();
}

void AudioSquelch::leave() {
  endHold(HoldEnd::Left);
  if (listener_ != nullptr) listener_->retuned();
  keepFloor();
  entry_.reset();
  detector_.restart(detector_.floor(), false);
  settledMs_ = std::max(settledMs_, clock_.monotonicMs() + kSettleMs);
  firstSignalMs_.reset();
  lastSignalMs_.reset();
  lockedOut_ = false;
  aboveFloor_.reset();
}

bool AudioSquelch::maxHoldRunOut(int64_t nowMs) const {
  return settings_.maxHoldSeconds > 0 && firstSignalMs_ &&
         nowMs - *firstSignalMs_ >= int64_t{settings_.maxHoldSeconds} * 1000;
}

bool AudioSquelch::holding() const {
  if (!settings_.stopOnSignal || !source_.capturing() || released_ || !lastSignalMs_) return false;
  const int64_t now = clock_.monotonicMs();
  if (maxHoldRunOut(now)) return false;
  return now - *lastSignalMs_ < int64_t{settings_.hangSeconds} * 1000;
}

std::optional<int64_t> AudioSquelch::holdEndMs() const {
  if (!holding()) return std::nullopt;
  int64_t end = *lastSignalMs_ + int64_t{settings_.hangSeconds} * 1000;
  if (settings_.maxHoldSeconds > 0) {
    end = std::min(end, *firstSignalMs_ + int64_t{settings_.maxHoldSeconds} * 1000);
  }
  return end;
}

std::optional<int64_t> AudioSquelch::heldForMs() const {
  if (!holding()) return std::nullopt;
  return clock_.monotonicMs() - *firstSignalMs_;
}

bool AudioSquelch::holdAtTick() {
  if (maxHoldRunOut(clock_.monotonicMs())) released_ = true;
  followHold();
  return holding();
}

void AudioSquelch::lockedOut() {
  endHold(HoldEnd::LockedOut);
  lockedOut_ = true;
}

int64_t AudioSquelch::utcAt(int64_t monotonicMs) const {
  return clock_.utcMs() - (clock_.monotonicMs() - monotonicMs);
}

void AudioSquelch::followHold() {
  if (!hold_ && (lockedOut_ || !holding())) return;
  if (!holding()) {
    // Ended by the rule: at the hang time's end or the maximum hold, whichever came first.
    const int64_t quietAt = *lastSignalMs_ + int64_t{settings_.hangSeconds} * 1000;
    const int64_t maxAt = *firstSignalMs_ + int64_t{settings_.maxHoldSeconds} * 1000;
    const bool maxHold = settings_.maxHoldSeconds > 0 && maxAt <= quietAt;
    const int64_t endMs = std::min(clock_.monotonicMs(), maxHold ? maxAt : quietAt);
    if (maxHold) released_ = true;
    endHold(maxHold ? HoldEnd::MaxHold : HoldEnd::Quiet, endMs);
    return;
  }
  if (hold_) {
    hold_->lastSignalUtcMs = utcAt(*lastSignalMs_);
    hold_->nowUtcMs = clock_.utcMs();
    if (listener_ != nullptr) listener_->holdGoesOn(*hold_);
    return;
  }
  hold_ = HoldInfo{*entry_,
                   comment_,
                   utcAt(*firstSignalMs_),
                   utcAt(*lastSignalMs_),
                   clock_.utcMs(),
                   *firstSignalMs_,
                   0,
                   0,
                   0};
  if (aboveFloor_) hold_->peakAboveFloorDb = hold_->meanAboveFloorDb = *aboveFloor_;
  if (detector_.floor()) hold_->floorDb = detector_.floor()->levelDb;
  levelSumDb_ = hold_->meanAboveFloorDb;
  levelBlocks_ = aboveFloor_ ? 1 : 0;
  if (listener_ != nullptr) listener_->holdStarted(*hold_);
}

void AudioSquelch::endHold(HoldEnd why, std::optional<int64_t> endMs) {
  if (!hold_) return;
  if (lastSignalMs_) hold_->lastSignalUtcMs = utcAt(*lastSignalMs_);
  hold_->nowUtcMs = endMs ? utcAt(*endMs) : clock_.utcMs();
  const HoldInfo ended = std::move(*hold_);
  hold_.reset();
  // A signal heard again on this visit is a hold of its own, from its own start; after the
  // maximum hold the visit holds no more.
  if (!released_) {
    firstSignalMs_.reset();
    lastSignalMs_.reset();
  }
  if (listener_ != nullptr) listener_->holdEnded(ended, why);
}

}  // namespace pr2250
