// SPDX-License-Identifier: GPL-3.0-or-later
// Byte layout of PanelData: frequency, bfo (4 bytes each), mode, filter, agc,
// reserved (2 bytes each), all little-endian.
#include "link/panel_data.h"

namespace pr2250 {
namespace {

// Shifting, not copying memory, makes the bytes independent of the host's order; bits above
// `width` bytes are dropped.
void put(uint8_t* at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get(const uint8_t* at, int width) {
  uint32_t value = 0;
  // Widened before the shift: a byte of 0x80 or more moved up 24 bits would not fit a promoted
  // int.
  for (int i = 0; i < width; ++i) value |= uint32_t{at[i]} << (8 * i);
  return value;
}

}  // namespace

PanelDataBytes encodePanelData(const PanelData& data) {
  PanelDataBytes b{};
  put(&b[0], static_cast<uint32_t>(data.frequency), 4);
  put(&b[4], static_cast<uint32_t>(data.bfo), 4);
  put(&b[8], data.mode, 2);
  put(&b[10], data.filter, 2);
  put(&b[12], data.agc, 2);
  put(&b[14], data.reserved, 2);
  return b;
}

PanelData decodePanelData(std::span<const uint8_t, kPanelDataSize> bytes) {
  const uint8_t* b = bytes.data();
  // The values follow PanelData's member order, so reordering its members would misplace them
  // here; the int32_t casts restore negatives, FF FF FF FF giving -1.
  return {static_cast<int32_t>(get(&b[0], 4)),   static_cast<int32_t>(get(&b[4], 4)),
          static_cast<uint16_t>(get(&b[8], 2)),  static_cast<uint16_t>(get(&b[10], 2)),
          static_cast<uint16_t>(get(&b[12], 2)), static_cast<uint16_t>(get(&b[14], 2))};
}

}  // namespace pr2250
