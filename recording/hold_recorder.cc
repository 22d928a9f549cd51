// SPDX-License-Identifier: GPL-3.0-or-later
// From the squelch's hold events to the recorder's files.
#include "recording/hold_recorder.h"

namespace pr2250 {

void HoldRecorder::holdStarted(const HoldInfo& hold) {
  const std::time_t startSeconds = static_cast<std::time_t>(hold.startUtcMs / 1000);
  recorder_.start(startSeconds, hold.entry.frequency, hold.entry.mode);
}

void HoldRecorder::holdEnded(const HoldInfo&, HoldEnd) { recorder_.stop(); }

void HoldRecorder::audioRead(std::span<const int16_t> samples, int rate, bool afterLoss) {
  if (afterLoss) recorder_.gap();
  recorder_.feed(samples, rate);
}

}  // namespace pr2250
