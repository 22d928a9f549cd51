// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator without its devices: bytes from the line go through the frame
// decoder into the simulated receiver and, when a log is kept, into one log line each.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>

#include "sim/frame_decoder.h"
#include "sim/log_line.h"
#include "sim/simulated_receiver.h"

namespace pr2250::sim {

class Simulator : private DecodedSink {
 public:
  // The local time at which something on the monotonic clock happened.
  using TimestampOf = std::function<Timestamp(int64_t monotonicMs)>;

  // Writes to `log` (may be null: no log), which must outlive the simulator.
  Simulator(int address, std::ostream* log, TimestampOf timestampOf);

  // Bytes that arrived at `nowMs` on the monotonic clock.
  void receive(std::span<const uint8_t> bytes, int64_t nowMs);
  // Lets a pause end what waits in the decoder; call at deadline().
  void expire(int64_t nowMs);
  std::optional<int64_t> deadline() const { return decoder_.deadline(); }

  const SimulatedReceiver& receiver() const { return receiver_; }
  // True when something was decoded since the last call.
  bool takeChanged();

 private:
  void take(const DecodedInput& input) override;

  FrameDecoder decoder_;
  SimulatedReceiver receiver_;
  std::ostream* log_;
  TimestampOf timestampOf_;
  bool changed_ = false;
};

}  // namespace pr2250::sim
