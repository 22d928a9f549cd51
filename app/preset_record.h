// SPDX-License-Identifier: GPL-3.0-or-later
// The presets: receiver address, three frequency offsets and the serial port,
// the 18 bytes of Plessey.SYS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/system/data_dir.h"

namespace pr2250 {

struct PresetRecord {
  static constexpr size_t kSize = 18;

  int32_t ReceiverAddress = 63;
  int32_t OffsetSSB = 1750;
  int32_t OffsetCW = 800;
  int32_t OffsetFSK = 1200;
  uint16_t SerialPort = 2;  // 0 = COM1 .. 3 = COM4

  std::array<uint8_t, kSize> encode() const;
  // Decodes the bytes given over the record as it stands, byte for byte: a short record
  // (a file shorter than 18 bytes) changes the bytes it reaches, also those of a field it
  // only partly reaches, and leaves the others as they were.
  void decode(std::span<const uint8_t> bytes);
};

inline constexpr const char* kPresetsFileName = "Plessey.SYS";

// Reads the first record of Plessey.SYS into `presets`; false when the file is
// missing, shorter than 18 bytes or unreadable (what was read is kept).
[[nodiscard]] bool LoadPresets(platform::DataDir& dir, PresetRecord& presets);
// Writes Plessey.SYS anew with exactly one record, beside the old file and
// renamed over it; a failure is a run-time I/O error.
void SavePresets(platform::DataDir& dir, const PresetRecord& presets);

}  // namespace pr2250
