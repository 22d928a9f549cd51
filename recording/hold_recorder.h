// SPDX-License-Identifier: GPL-3.0-or-later
// The listening scan's holds recorded: the squelch's audio fed to a recorder, and a
// recording started at each hold's start and completed at its end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "recording/recorder.h"
#include "scan/hold_events.h"

namespace pr2250 {

class HoldRecorder : public HoldListener {
 public:
  // `folder` must exist.
  HoldRecorder(std::string folder, int64_t limitBytes, WriteFunction write = nullptr)
      : recorder_(std::move(folder), limitBytes, write) {}

  void holdStarted(const HoldInfo& hold) override;
  void holdGoesOn(const HoldInfo&) override {}
  void holdEnded(const HoldInfo& hold, HoldEnd why) override;
  void audioRead(std::span<const int16_t> samples, int rate, bool afterLoss) override;
  // A recording begins no earlier than the step that tuned its entry.
  void retuned() override { recorder_.gap(); }

  // The file name (within the folder) of the hold being recorded, from its start on;
  // empty when none is.
  const std::string& recordingName() const { return recorder_.currentName(); }
  // Why the latest recording could not be made or was cut short; empty when all went well.
  std::string failure() const { return recorder_.failure(); }
  Recorder& recorder() { return recorder_; }

 private:
  Recorder recorder_;
};

}  // namespace pr2250
