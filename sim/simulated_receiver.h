// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated receiver at one address: the setting of the last frame meant for it
// and the counts its front panel shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/frame_decoder.h"

namespace pr2250::sim {

inline constexpr int kDefaultAddress = 63;

class SimulatedReceiver {
 public:
  // The rate counts at most this many frames a second; the line carries 50.
  static constexpr size_t kMostFramesPerSecond = 1024;

  explicit SimulatedReceiver(int address = kDefaultAddress) : address_(address) {}

  // Takes a decoded frame or malformed input: a frame for this address becomes the
  // setting, one for another address is only counted.
  void take(const DecodedInput& input);

  int address() const { return address_; }
  // Nothing until the first frame for this address.
  const std::optional<ReceiverSetting>& setting() const { return setting_; }
  int64_t frames() const { return frames_; }
  int64_t otherAddressFrames() const { return otherAddressFrames_; }
  int64_t malformed() const { return malformed_; }
  // The reason of the latest malformed input; empty while there was none.
  const std::string& lastFault() const { return lastFault_; }

  // Frames for this address that arrived in the second up to `nowMs`.
  int framesPerSecond(int64_t nowMs) const;
  // When framesPerSecond() will next drop without a new frame; nothing when it is 0.
  std::optional<int64_t> nextRateChangeMs(int64_t nowMs) const;

  // One line: the setting (or that none came) and the counts.
  std::string summary() const;

 private:
  int address_;
  std::optional<ReceiverSetting> setting_;
  int64_t frames_ = 0;
  int64_t otherAddressFrames_ = 0;
  int64_t malformed_ = 0;
  std::string lastFault_;
  // Arrival times of the latest frames, a ring written at frames_ % size.
  std::array<int64_t, kMostFramesPerSecond> recent_{};
};

// "14235.67 kHz USB, filter 0.3 kHz, AGC short, BFO 100".
std::string describeSetting(const ReceiverSetting& setting);

}  // namespace pr2250::sim
