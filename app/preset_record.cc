// SPDX-License-Identifier: GPL-3.0-or-later
// Plessey.SYS: encoding field by field and the safe rewrite at shutdown.
#include "app/preset_record.h"

#include <algorithm>

#include "platform/system/io_failure.h"

namespace pr2250 {
namespace {

void put32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Decodes the little-endian field at `offset` of a whole record.
template <class T>
void get(const std::array<uint8_t, PresetRecord::kSize>& bytes, size_t offset, T& field) {
  uint32_t u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  field = static_cast<T>(u);
}

}  // namespace

std::array<uint8_t, PresetRecord::kSize> PresetRecord::encode() const {
  std::array<uint8_t, kSize> b{};
  put32(&b[0], ReceiverAddress);
  put32(&b[4], OffsetSSB);
  put32(&b[8], OffsetCW);
  put32(&b[12], OffsetFSK);
  b[16] = static_cast<uint8_t>(SerialPort);
  b[17] = static_cast<uint8_t>(SerialPort >> 8);
  return b;
}

void PresetRecord::decode(std::span<const uint8_t> given) {
  // The bytes go over the record as it stands, so a field only partly given keeps the
  // rest of its old bytes, as a short read into the record did under DOS.
  std::array<uint8_t, kSize> bytes = encode();
  std::copy_n(given.begin(), std::min(given.size(), kSize), bytes.begin());
  get(bytes, 0, ReceiverAddress);
  get(bytes, 4, OffsetSSB);
  get(bytes, 8, OffsetCW);
  get(bytes, 12, OffsetFSK);
  get(bytes, 16, SerialPort);
}

bool LoadPresets(platform::DataDir& dir, PresetRecord& presets) {
  std::unique_ptr<platform::File> file;
  if (!dir.openExisting(kPresetsFileName, &file).ok()) return false;
  std::array<uint8_t, PresetRecord::kSize> bytes{};
  size_t got = 0;
  const bool read = file->readAt(0, bytes, &got).ok();
  presets.decode(std::span<const uint8_t>(bytes.data(), got));
  const bool closed = file->close().ok();
  return read && closed && got == PresetRecord::kSize;
}

void SavePresets(platform::DataDir& dir, const PresetRecord& presets) {
  std::unique_ptr<platform::ReplacingFile> file;
  // The run-time I/O error ends the program without unwinding: the abandoned
  // replacement is destroyed first, so that no Plessey.SYS.new is left behind.
  auto fail = [&file](int code) {
    file.reset();
    platform::RaiseIoFailure({kPresetsFileName, code});
  };
  if (const auto s = dir.beginReplace(kPresetsFileName, &file); !s.ok()) fail(s.code);
  const auto bytes = presets.encode();
  if (const auto s = file->writeAt(0, bytes); !s.ok()) fail(s.code);
  if (const auto s = file->commit(); !s.ok()) fail(s.code);
}

}  // namespace pr2250
