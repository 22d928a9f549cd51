// SPDX-License-Identifier: GPL-3.0-or-later
// What the listening scan tells those who keep its holds (the heard log, recordings):
// when a hold starts, that it goes on, and when and why it ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scan/scan_entry_key.h"

namespace pr2250 {

// One hold as far as it has gone. Levels are of the blocks judged from its start to the
// signal last heard.
struct HoldInfo {
  ScanEntryKey entry;
  std::string comment;          // the record's first comment line, as the scan gave it
  int64_t startUtcMs = 0;       // when the first signal of the hold was heard
  int64_t lastSignalUtcMs = 0;  // when a signal was last heard in it
  int64_t nowUtcMs = 0;  // the latest instant it is known to have lasted; at its end, the end
  int64_t startMs = 0;   // monotonic, as startUtcMs
  double peakAboveFloorDb = 0;
  double meanAboveFloorDb = 0;
  double floorDb = 0;  // the entry's floor at the latest block
};

enum class HoldEnd {
  Quiet,      // nothing heard for the hang time
  MaxHold,    // the maximum hold ran out
  Left,       // the scan stepped on, paused or ended
  LockedOut,  // the operator locked the entry out
  AudioLost,  // the sound device stopped delivering
};

class HoldListener {
 public:
  virtual ~HoldListener() = default;
  virtual void holdStarted(const HoldInfo& hold) = 0;
  // At every service of the squelch while the hold lasts (each few tens of ms).
  virtual void holdGoesOn(const HoldInfo& hold) = 0;
  virtual void holdEnded(const HoldInfo& hold, HoldEnd why) = 0;
  // At every service of the squelch, before its blocks are judged: the samples read, at
  // `rate`; `afterLoss` when they are the first since the device came back.
  virtual void audioRead(std::span<const int16_t> samples, int rate, bool afterLoss) {
    (void)samples;
    (void)rate;
    (void)afterLoss;
  }
  // The scan tuned another entry, or left: audio read before is not of what follows.
  virtual void retuned() {}
};

// Tells each of several listeners, in the order they were added: a listener added after
// the recorder finds the recording's name at hold start. Each is borrowed and must
// outlive this.
class HoldListeners : public HoldListener {
 public:
  void add(HoldListener* listener) { listeners_.push_back(listener); }
  bool empty() const { return listeners_.empty(); }
  void holdStarted(const HoldInfo& hold) override {
    for (HoldListener* l : listeners_) l->holdStarted(hold);
  }
  void holdGoesOn(const HoldInfo& hold) override {
    for (HoldListener* l : listeners_) l->holdGoesOn(hold);
  }
  void holdEnded(const HoldInfo& hold, HoldEnd why) override {
    for (HoldListener* l : listeners_) l->holdEnded(hold, why);
  }
  void audioRead(std::span<const int16_t> samples, int rate, bool afterLoss) override {
    for (HoldListener* l : listeners_) l->audioRead(samples, rate, afterLoss);
  }
  void retuned() override {
    for (HoldListener* l : listeners_) l->retuned();
  }

 private:
  std::vector<HoldListener*> listeners_;
};

}  // namespace pr2250
