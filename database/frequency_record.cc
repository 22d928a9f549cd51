// SPDX-License-Identifier: GPL-3.0-or-later
// Field-by-field coding of FrequencyRecord and IndexEntry.
#include "database/frequency_record.h"

#include <algorithm>
#include <cstring>

#include "database/little_endian.h"

namespace pr2250 {

// Copies the viewed characters into a string of its own, so the result stays valid after the field
// changes or goes away, which a view would not.
std::string LengthPrefixedText(std::span<const uint8_t> field) {
  return std::string(LengthPrefixedView(field));
}

void SetLengthPrefixedText(std::span<uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  // The length must fit both the field after its length byte and the length byte itself: 25
  // characters for a 21-byte field are cut to 20, and no field stores more than 255.
  const size_t length = std::min(text.size(), std::min<size_t>(field.size() - 1, 255));
  // The whole field is cleared before the copy, so a shorter text leaves no tail of the old one.
  // For the same reason `text` must not view into `field`: it would be zeroed before it is copied.
  std::fill(field.begin(), field.end(), 0);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field.data() + 1, text.data(), length);
}

int32_t FrequencyRecord::frequency() const { return GetI32(Panel.data()); }
// Overwrites only the first four panel bytes; the other twelve keep their values.
void FrequencyRecord::setFrequency(int32_t hertz) { PutI32(Panel.data(), hertz); }

void FrequencyRecord::encode(std::span<uint8_t, kSize> out) const {
  namespace at = file_layout::record;
  uint8_t* p = out.data();
  std::memcpy(p + at::kModeName, ModeName.data(), kModeNameBytes);
  PutU16(p + at::kClassFlags, ClassFlags);
  PutU16(p + at::kCommentLength, CommentLength);
  std::memcpy(p + at::kCommentText, CommentText.data(), kCommentCapacity);
  std::memcpy(p + at::kPanel, Panel.data(), kPanelBytes);
}

std::array<uint8_t, FrequencyRecord::kSize> FrequencyRecord::encode() const {
  // Left uninitialised because the call below writes all 121 bytes: 21 + 2 + 2 + 80 + 16.
  std::array<uint8_t, kSize> bytes;
  encode(bytes);
  return bytes;
}

FrequencyRecord FrequencyRecord::decode(std::span<const uint8_t, kSize> in) {
  namespace at = file_layout::record;
  const uint8_t* p = in.data();
  FrequencyRecord r;
  std::memcpy(r.ModeName.data(), p + at::kModeName, kModeNameBytes);
  r.ClassFlags = GetU16(p + at::kClassFlags);
  // Kept as stored, even above 80, so that encoding gives back the same bytes; firstCommentLine
  // does the clamping.
  r.CommentLength = GetU16(p + at::kCommentLength);
  std::memcpy(r.CommentText.data(), p + at::kCommentText, kCommentCapacity);
  std::memcpy(r.Panel.data(), p + at::kPanel, kPanelBytes);
  return r;
}

IndexEntry IndexEntry::fromRecord(const FrequencyRecord& record, int16_t recordNumber) {
  IndexEntry e;
  e.Frequency = record.frequency();
  // At most 20 characters, the rest zero: stale bytes of the record are not copied.
  SetLengthPrefixedText(e.ModeName, LengthPrefixedView(record.ModeName));
  e.ClassFlags = record.ClassFlags;
  e.RecordNumber = recordNumber;
  return e;
}

// Must give the same entry as fromRecord on the decoded record, since index entries built either
// way are compared byte for byte. ScanMark keeps its default of 0.
IndexEntry IndexEntry::fromRecordBytes(std::span<const uint8_t, FrequencyRecord::kSize> record,
                                       int16_t recordNumber) {
  IndexEntry e;
  e.Frequency = FrequencyRecord::frequencyIn(record);
  SetLengthPrefixedText(e.ModeName, FrequencyRecord::modeNameIn(record));
  e.ClassFlags = GetU16(record.data() + file_layout::record::kClassFlags);
  e.RecordNumber = recordNumber;
  return e;
}

void IndexEntry::encode(std::span<uint8_t, kSize> out) const {
  namespace at = file_layout::index_entry;
  uint8_t* p = out.data();
  PutI32(p + at::kFrequency, Frequency);
  std::memcpy(p + at::kModeName, ModeName.data(), kModeNameBytes);
  PutU16(p + at::kClassFlags, ClassFlags);
  PutI16(p + at::kRecordNumber, RecordNumber);
  PutU16(p + at::kScanMark, ScanMark);
}

IndexEntry IndexEntry::decode(std::span<const uint8_t, kSize> in) {
  namespace at = file_layout::index_entry;
  const uint8_t* p = in.data();
  IndexEntry e;
  e.Frequency = GetI32(p + at::kFrequency);
  // Copied raw, including bytes after the text, so two entries with the same mode name can still
  // differ under operator==.
  std::memcpy(e.ModeName.data(), p + at::kModeName, kModeNameBytes);
  e.ClassFlags = GetU16(p + at::kClassFlags);
  // Read as signed: a negative number stays negative, and ReviewIndex reports it as kPastEnd.
  e.RecordNumber = GetI16(p + at::kRecordNumber);
  e.ScanMark = GetU16(p + at::kScanMark);
  return e;
}

std::string FrequencyRecord::firstCommentLine() const {
  // A stored length of 200 is cut to 80, which keeps the search inside CommentText.
  const size_t length = std::min<size_t>(CommentLength, kCommentCapacity);
  // Stops at whichever of CR or LF comes first, so "AB\r\nCD" with length 6 gives "AB"; without a
  // break, the whole clamped text is returned.
  const auto end = std::find_if(CommentText.begin(), CommentText.begin() + length,
                                [](uint8_t c) { return c == '\r' || c == '\n'; });
  return {CommentText.begin(), end};
}

}  // namespace pr2250
