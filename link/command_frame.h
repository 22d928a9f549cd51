// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-byte command frame that sets the receiver, and its encoding from a PanelData
// and the receiver address.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "link/panel_data.h"

namespace pr2250 {

// Sent byte 0 first.
struct CommandFrame {
  std::array<uint8_t, 8> bytes{};
  friend bool operator==(const CommandFrame&, const CommandFrame&) = default;
};

inline constexpr int32_t kMaxFrequencyHz = 29'999'990;
inline constexpr int32_t kMaxReceiverAddress = 63;

// Encodes `data` for the receiver at `address`, or refuses (nothing) when the address
// is outside 0..63 or the frequency outside 0..29,999,990 Hz. The units of hertz are
// dropped; a mode, filter or AGC index outside its table contributes no bits.
std::optional<CommandFrame> encodeCommandFrame(const PanelData& data, int32_t address);

}  // namespace pr2250
