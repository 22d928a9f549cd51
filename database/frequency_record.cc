// SPDX-License-Identifier: GPL-3.0-or-later
// Field-by-field coding of FrequencyRecord and IndexEntry.
#include "database/frequency_record.h"

#include <algorithm>
#include <cstring>

#include "database/little_endian.h"

namespace pr2250 {

// Records and index entries are copied between byte blocks and structs one field at a time at
// fixed offsets, so struct padding does not reach the disk. Both text helpers take byte 0 of a
// field as the length and clamp it to the field, and both structs use them for the mode name. An
// entry is derived from a record by fromRecord and turned into a collection item by toItem, which
// fills a new block through encodeInto.
std::string LengthPrefixedText(std::span<const uint8_t> field) {
  if (field.empty()) return {};
  const size_t length = std::min<size_t>(field[0], field.size() - 1);
  return {reinterpret_cast<const char*>(field.data() + 1), length};
}

void SetLengthPrefixedText(std::span<uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  // For the 21-byte mode name, a 25-character text gives min(25, min(20, 255)) = 20.
  const size_t length = std::min(text.size(), std::min<size_t>(field.size() - 1, 255));
  // The field is cleared before the copy, so `text` must not point into `field`.
  std::fill(field.begin(), field.end(), 0);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field.data() + 1, text.data(), length);
}

int32_t FrequencyRecord::frequency() const { return GetI32(Panel.data()); }
void FrequencyRecord::setFrequency(int32_t hertz) { PutI32(Panel.data(), hertz); }

void FrequencyRecord::encode(std::span<uint8_t, kSize> out) const {
  uint8_t* p = out.data();
  std::memcpy(p, ModeName.data(), kModeNameBytes);
  PutU16(p + kClassFlagsOffset, ClassFlags);
  PutU16(p + kCommentOffset, CommentLength);
  std::memcpy(p + kCommentOffset + 2, CommentText.data(), kCommentCapacity);
  std::memcpy(p + kPanelOffset, Panel.data(), kPanelBytes);
}

std::array<uint8_t, FrequencyRecord::kSize> FrequencyRecord::encode() const {
  // Needs no initial value, because encode(span) writes all 121 bytes: 21 + 2 + 2 + 80 + 16.
  std::array<uint8_t, kSize> bytes;
  encode(bytes);
  return bytes;
}

FrequencyRecord FrequencyRecord::decode(std::span<const uint8_t, kSize> in) {
  const uint8_t* p = in.data();
  FrequencyRecord r;
  std::memcpy(r.ModeName.data(), p, kModeNameBytes);
  r.ClassFlags = GetU16(p + kClassFlagsOffset);
  r.CommentLength = GetU16(p + kCommentOffset);
  std::memcpy(r.CommentText.data(), p + kCommentOffset + 2, kCommentCapacity);
  std::memcpy(r.Panel.data(), p + kPanelOffset, kPanelBytes);
  return r;
}

IndexEntry IndexEntry::fromRecord(const FrequencyRecord& record, int16_t recordNumber) {
  IndexEntry e;
  e.Frequency = record.frequency();
  // At most 20 characters, the rest zero: stale bytes of the record are not copied.
  SetLengthPrefixedText(e.ModeName, record.modeName());
  e.ClassFlags = record.ClassFlags;
  e.RecordNumber = recordNumber;
  return e;
}

void IndexEntry::encodeInto(uint8_t* block) const {
  // The frequency must come first: LongKeyCollection::keyOf reads the key from bytes 0..3 of an
  // item.
  PutI32(block, Frequency);
  std::memcpy(block + 4, ModeName.data(), kModeNameBytes);
  PutU16(block + 25, ClassFlags);
  PutI16(block + 27, RecordNumber);
  PutU16(block + 29, ScanMark);
}

IndexEntry IndexEntry::decodeFrom(const uint8_t* block) {
  IndexEntry e;
  e.Frequency = GetI32(block);
  std::memcpy(e.ModeName.data(), block + 4, kModeNameBytes);
  e.ClassFlags = GetU16(block + 25);
  e.RecordNumber = GetI16(block + 27);
  e.ScanMark = GetU16(block + 29);
  return e;
}

Item IndexEntry::toItem() const {
  Item item = NewItem(kSize);
  encodeInto(item.get());
  return item;
}

}  // namespace pr2250
