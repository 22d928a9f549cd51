// SPDX-License-Identifier: GPL-3.0-or-later
// The squelch's blocks, per-entry floors and hold rule.
#include "scan/audio_squelch.h"

#include <algorithm>

namespace pr2250 {

AudioSquelch::AudioSquelch(platform::AudioSource& source, const platform::Clock& clock)
    : source_(source), clock_(clock), level_(source.rate()) {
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
  // Back from a loss: the meter starts afresh; a rate that changed needs a new filter.
  if (!wasCapturing) {
    level_ = SpeechBandLevel(source_.rate());
    detector_.restart(entry_ ? std::optional<double>(detector_.floorDb()) : std::nullopt);
  }
  levels_.clear();
  level_.feed(samples_, levels_);
  const int64_t now = clock_.monotonicMs();
  for (const double level : levels_) judge(level, now);
}

void AudioSquelch::judge(double levelDb, int64_t nowMs) {
  // Digital silence is a device giving nothing (a plugin between two files, a muted
  // input): judged, it would pull the floor down under the band's noise.
  if (nowMs < visitStartMs_ + kSettleMs || levelDb <= kSilenceDb) return;
  // Without an entry held (before the scan's first step, or after it) the floor is still
  // followed, so that the first entry starts from the band's noise.
  const BlockVerdict v = detector_.observe(levelDb);
  aboveFloor_ = v.levelDb - v.floorDb;
  if (!entry_ || !v.signal) return;
  if (!firstSignalMs_) firstSignalMs_ = nowMs;
  lastSignalMs_ = nowMs;
}

void AudioSquelch::tuned(const ScanEntryKey& entry, TunedReception) {
  if (entry_ && detector_.floorDb()) floors_[*entry_] = *detector_.floorDb();
  entry_ = entry;
  // An entry not heard before starts from the floor of the one before: a signal already
  // on it when it is tuned is still heard as one.
  const auto known = floors_.find(entry);
  detector_.restart(known == floors_.end() ? detector_.floorDb()
                                           : std::optional<double>(known->second));
  visitStartMs_ = clock_.monotonicMs();
  firstSignalMs_.reset();
  lastSignalMs_.reset();
  released_ = false;
  aboveFloor_.reset();
}

void AudioSquelch::leave() {
  if (entry_ && detector_.floorDb()) floors_[*entry_] = *detector_.floorDb();
  entry_.reset();
  visitStartMs_ = clock_.monotonicMs();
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
