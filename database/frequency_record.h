// SPDX-License-Identifier: GPL-3.0-or-later
// The two record layouts of the frequency database: FrequencyRecord, one 121-byte record
// of LISTFREQ.HRD, and IndexEntry, the 31-byte item of the frequency index. Both are
// decoded and encoded field by field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "database/file_layout.h"
#include "database/little_endian.h"

namespace pr2250 {

// A length-prefixed text field (one length byte, then the characters). The text is cut
// at the field's end whatever the length byte says.
std::string LengthPrefixedText(std::span<const uint8_t> field);
// The same text, viewed in the field.
inline std::string_view LengthPrefixedView(std::span<const uint8_t> field) {
  if (field.empty()) return {};
  const size_t length = std::min<size_t>(field[0], field.size() - 1);
  return {reinterpret_cast<const char*>(field.data() + 1), length};
}
// Stores `text`, cut to the field's capacity, and zeros the bytes after it.
void SetLengthPrefixedText(std::span<uint8_t> field, std::string_view text);

inline constexpr size_t kModeNameBytes = file_layout::kModeNameBytes;
inline constexpr size_t kCommentCapacity = 80;
inline constexpr size_t kPanelBytes = 16;

struct FrequencyRecord {
  static constexpr size_t kSize = file_layout::record::kSize;
  static constexpr size_t kClassFlagsOffset = file_layout::record::kClassFlags;
  static constexpr size_t kCommentOffset = file_layout::record::kCommentLength;
  static constexpr size_t kCommentBytes = 82;  // what "keep the old comment" copies
  static constexpr size_t kPanelOffset = file_layout::record::kPanel;

  std::array<uint8_t, kModeNameBytes> ModeName{};  // bytes after the text kept as read
  uint16_t ClassFlags = 0;
  uint16_t CommentLength = 0;
  std::array<uint8_t, kCommentCapacity> CommentText{};
  // The PanelData record, raw; its first four bytes are the frequency in hertz.
  std::array<uint8_t, kPanelBytes> Panel{};

  int32_t frequency() const;
  void setFrequency(int32_t hertz);
  std::string modeName() const { return LengthPrefixedText(ModeName); }
  // The comment up to its first line break, in the file's CP437 bytes.
  std::string firstCommentLine() const;
  void setModeName(std::string_view name) { SetLengthPrefixedText(ModeName, name); }

  void encode(std::span<uint8_t, kSize> out) const;
  std::array<uint8_t, kSize> encode() const;
  static FrequencyRecord decode(std::span<const uint8_t, kSize> in);
  // The frequency and the mode name of a record's bytes, without decoding the rest.
  static int32_t frequencyIn(std::span<const uint8_t, kSize> in) {
    return GetI32(in.data() + file_layout::record::kPanel);
  }
  static std::string_view modeNameIn(std::span<const uint8_t, kSize> in) {
    return LengthPrefixedView(in.subspan<file_layout::record::kModeName, kModeNameBytes>());
  }

  bool operator==(const FrequencyRecord&) const = default;
};

// One entry of the frequency index as the program holds it; only the index file's reader
// and writer see its 31 bytes.
struct IndexEntry {
  static constexpr size_t kSize = file_layout::index_entry::kSize;

  int32_t Frequency = 0;  // the key
  std::array<uint8_t, kModeNameBytes> ModeName{};
  uint16_t ClassFlags = 0;
  int16_t RecordNumber = 0;
  uint16_t ScanMark = 0;  // nonzero: the entry takes part in scanning

  std::string modeName() const { return LengthPrefixedText(ModeName); }
  // The comment up to its first line break, in the file's CP437 bytes.
  std::string firstCommentLine() const;

  // The entry for record `recordNumber`: its frequency, mode name and class flags, and
  // no scan mark.
  static IndexEntry fromRecord(const FrequencyRecord& record, int16_t recordNumber);
  // The same from the record's bytes in the file.
  static IndexEntry fromRecordBytes(std::span<const uint8_t, FrequencyRecord::kSize> record,
                                    int16_t recordNumber);

  void encode(std::span<uint8_t, kSize> out) const;
  static IndexEntry decode(std::span<const uint8_t, kSize> in);

  bool operator==(const IndexEntry&) const = default;
};

}  // namespace pr2250
