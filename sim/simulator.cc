// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder, the receiver and the log joined.
#include "sim/simulator.h"

#include <utility>

namespace pr2250::sim {

// Passes line bytes and time-outs to the decoder, which hands its results back through take().
// There the receiver is updated, the change is flagged for takeChanged() and a log line is
// written, stamped with the input's own time.
Simulator::Simulator(int address, std::ostream* log, TimestampOf timestampOf)
    : receiver_(address), log_(log), timestampOf_(std::move(timestampOf)) {}

void Simulator::receive(std::span<const uint8_t> bytes, int64_t nowMs) {
  decoder_.feed(bytes, nowMs, *this);
}

void Simulator::expire(int64_t nowMs) { decoder_.expire(nowMs, *this); }

bool Simulator::takeChanged() { return std::exchange(changed_, false); }

void Simulator::take(const DecodedInput& input) {
  receiver_.take(input);
  changed_ = true;
  if (log_) *log_ << logLine(timestampOf_(input.timeMs), input, receiver_.address()) << '\n';
}

}  // namespace pr2250::sim
