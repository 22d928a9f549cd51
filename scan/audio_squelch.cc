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
    return;
  }
  const int64_t now = clock_.monotonicMs();
  // Back from a loss: the card starts afresh, perhaps at another rate.
  if (!wasCapturing) {
    analyser_ = BandAnalyser(source_.rate());
    detector_.skip();
    settledMs_ = std::max(settledMs_, now + kSettleMs);
  }
  analyser_.feed(samples_, [&](const BandBlock& block) { judge(block, now); });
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
  if (!entry_ || !v.signal) return;
  if (!firstSignalMs_) firstSignalMs_ = nowMs;
  lastSignalMs_ = nowMs;
}

void AudioSquelch::keepFloor() {
  if (!detector_.floor()) return;
  if (entry_) floors_[*entry_] = *detector_.floor();
  bandFloors_[reception_.filter] = *detector_.floor();
}

void AudioSquelch::tuned(const ScanEntryKey& entry, TunedReception reception) {
  keepFloor();
  entry_ = entry;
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
  aboveFloor_.reset();
}

void AudioSquelch::leave() {
  keepFloor();
  entry_.reset();
  detector_.restart(detector_.floor(), false);
  settledMs_ = std::max(settledMs_, clock_.monotonicMs() + kSettleMs);
  firstSignalMs_.reset();
  lastSignalMs_.reset();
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
  return holding();
}

}  // namespace pr2250
