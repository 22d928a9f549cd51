// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's squelch from the receiver's audio: the captured audio cut into blocks and
// judged against the noise floor of the entry the scan holds, each entry keeping its own
// floor (it differs by band and time of day), and the rule that keeps the scan on an
// entry while something is heard there and for a hang time after.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/system/clock.h"
#include "scan/hold_events.h"
#include "scan/scan_entry_key.h"
#include "scan/signal_detector.h"

namespace pr2250 {

// What the operator sets for a scan that stops on a signal.
struct AudioScanSettings {
  bool stopOnSignal = true;
  int16_t marginDb = 6;         // 1..15
  int16_t hangSeconds = 3;      // 1..15
  int16_t maxHoldSeconds = 90;  // 0: no maximum; else 1..99
  friend bool operator==(const AudioScanSettings&, const AudioScanSettings&) = default;
};

// How the receiver hears the entry it was tuned to, as far as judging its audio goes.
struct TunedReception {
  // AM: under the receiver's AGC a carrier quiets the audio instead of raising it.
  bool envelopeDetector = false;
  // The IF filter's index (0.1, 0.3, 1.2, 8.0 kHz, spares): the band noise comes through
  // each with a shape of its own.
  uint16_t filter = 3;
};

class AudioSquelch {
 public:
  // Blocks this long after a step, or after the device opened, are not judged: the
  // receiver is still tuning and its AGC settling, or the sound card starting.
  static constexpr int64_t kSettleMs = 500;

  // Both must outlive the squelch.
  AudioSquelch(platform::AudioSource& source, const platform::Clock& clock);

  // Reads the audio the source has and judges its blocks. For every idle call.
  void service();
  // The scan tuned `entry`: a new visit, judged against that entry's floor (for an entry
  // not heard before, the band's recent floor through the same filter). `comment` is the
  // record's first comment line, for the listener's holds.
  void tuned(const ScanEntryKey& entry, TunedReception reception = {}, std::string comment = {});
  // The scan ended or paused: nothing is held any more.
  void leave();
  // The operator locked the held entry out: its hold ends so.
  void lockedOut();
  // Told of each hold; null for none. Borrowed; must outlive the squelch or be unset.
  void setListener(HoldListener* listener) { listener_ = listener; }
  void setSettings(const AudioScanSettings& settings);
  const AudioScanSettings& settings() const { return settings_; }

  // Whether the scan stays on the entry at this tick: a signal heard within the hang
  // time, unless the maximum hold ran out on this visit. False while the device is lost
  // or the operator does not want to stop on signals. A hold ended by the maximum hold
  // stays ended until the next step.
  bool holdAtTick();
  // The same question without ending a hold: what the status line shows.
  bool holding() const;
  // While holding: when the hold ends unless more signal is heard (monotonic ms), the
  // hang time after the last signal or the maximum hold, whichever comes first.
  std::optional<int64_t> holdEndMs() const;
  // While holding: how long since the signal was first heard on this visit.
  std::optional<int64_t> heldForMs() const;
  bool capturing() const { return source_.capturing(); }
  const std::string& lostReason() const { return source_.lostReason(); }
  // The latest block's level above the held entry's floor; none before one was judged.
  std::optional<double> levelAboveFloorDb() const { return aboveFloor_; }
  std::optional<int64_t> dueMs() const { return source_.dueMs(); }

 private:
  void judge(const BandBlock& block, int64_t nowMs);
  void keepFloor();
  bool maxHoldRunOut(int64_t nowMs) const;
  // Tells the listener what the hold rule now says: a hold started, goes on or ended.
  void followHold();
  void endHold(HoldEnd why, std::optional<int64_t> endMs = std::nullopt);
  int64_t utcAt(int64_t monotonicMs) const;

  platform::AudioSource& source_;
  const platform::Clock& clock_;
  AudioScanSettings settings_;
  BandAnalyser analyser_;
  SignalDetector detector_;
  std::map<ScanEntryKey, NoiseFloor> floors_;
  // The latest floor heard through each IF filter: where an entry not heard before starts.
  std::map<uint16_t, NoiseFloor> bandFloors_;
  std::optional<ScanEntryKey> entry_;
  TunedReception reception_;
  int64_t settledMs_ = 0;                 // blocks before this are not judged
  std::optional<int64_t> firstSignalMs_;  // on this visit
  std::optional<int64_t> lastSignalMs_;   // on this visit
  bool released_ = false;                 // the maximum hold ran out on this visit
  std::optional<double> aboveFloor_;
  std::vector<int16_t> samples_;
  HoldListener* listener_ = nullptr;
  std::string comment_;           // of the entry held
  std::optional<HoldInfo> hold_;  // the hold the listener was told of, while it lasts
  bool lockedOut_ = false;        // on this visit: the listener hears of no more holds
  double levelSumDb_ = 0;         // of the blocks judged in hold_
  int64_t levelBlocks_ = 0;
};

}  // namespace pr2250
