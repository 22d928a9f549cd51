// SPDX-License-Identifier: GPL-3.0-or-later
// Test files of the frequency database laid out by hand from the documented offsets, so
// that the tests do not lean on the code under test to build them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database/file_layout.h"

namespace pr2250::fixtures {

using Bytes = std::vector<uint8_t>;

inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// A 121-byte record of LISTFREQ.HRD; the panel holds the frequency, BFO 0x80 and mode 2.
inline Bytes Record(int32_t frequency, const std::string& mode, uint16_t flags = 0,
                    const std::string& comment = "") {
  namespace at = file_layout::record;
  Bytes r(at::kSize, 0);
  r[at::kModeName] = static_cast<uint8_t>(mode.size());
  std::memcpy(r.data() + at::kModeName + 1, mode.data(), mode.size());
  put16(r.data() + at::kClassFlags, flags);
  put16(r.data() + at::kCommentLength, static_cast<uint16_t>(comment.size()));
  std::memcpy(r.data() + at::kCommentText, comment.data(), comment.size());
  put32(r.data() + at::kPanel, frequency);
  put32(r.data() + at::kPanel + 4, 0x80);
  put16(r.data() + at::kPanel + 8, 2);
  return r;
}

// A 31-byte item of FREQLIST.NDX.
inline Bytes Entry(int32_t frequency, const std::string& mode, uint16_t flags, int16_t record,
                   uint16_t mark) {
  namespace at = file_layout::index_entry;
  Bytes e(at::kSize, 0);
  put32(e.data() + at::kFrequency, frequency);
  e[at::kModeName] = static_cast<uint8_t>(mode.size());
  std::memcpy(e.data() + at::kModeName + 1, mode.data(), mode.size());
  put16(e.data() + at::kClassFlags, flags);
  put16(e.data() + at::kRecordNumber, static_cast<uint16_t>(record));
  put16(e.data() + at::kScanMark, mark);
  return e;
}

// An object-stream file holding one collection record.
inline Bytes Collection(uint16_t typeId, uint16_t itemSize, const std::vector<Bytes>& items,
                        int16_t limit = 1000, int16_t delta = 200, uint8_t duplicates = 0) {
  Bytes b(10, 0);
  put16(b.data(), typeId);
  put16(b.data() + 2, itemSize);
  put16(b.data() + 4, static_cast<uint16_t>(items.size()));
  put16(b.data() + 6, static_cast<uint16_t>(limit));
  put16(b.data() + 8, static_cast<uint16_t>(delta));
  for (const Bytes& item : items) b.insert(b.end(), item.begin(), item.end());
  b.push_back(duplicates);
  return b;
}

inline Bytes Index(const std::vector<Bytes>& entries) { return Collection(10051, 31, entries); }

inline Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

}  // namespace pr2250::fixtures
