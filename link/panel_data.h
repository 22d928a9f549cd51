// SPDX-License-Identifier: GPL-3.0-or-later
// PanelData: the control panel's 16-byte receiver setting, as held in memory and
// stored at the end of every frequency record.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pr2250 {

struct PanelData {
  int32_t frequency = 0;  // Hz
  int32_t bfo = 0;        // 0..255
  uint16_t mode = 0;      // index: USB, LSB, AM, ISB, CW, FSK
  uint16_t filter = 0;    // index: 0.1, 0.3, 1.2, 8.0 kHz, two spare positions
  uint16_t agc = 0;       // index: short, medium, long, one spare position
  uint16_t reserved = 0;  // carried unchanged
  friend bool operator==(const PanelData&, const PanelData&) = default;
};

inline constexpr size_t kPanelDataSize = 16;
using PanelDataBytes = std::array<uint8_t, kPanelDataSize>;

// Little-endian, field by field, in the order above.
PanelDataBytes encodePanelData(const PanelData& data);
PanelData decodePanelData(std::span<const uint8_t, kPanelDataSize> bytes);

}  // namespace pr2250
