// SPDX-License-Identifier: GPL-3.0-or-later
// Where each field lies in the two record layouts of the frequency database: one record
// of LISTFREQ.HRD and one entry of FREQLIST.NDX. The coders of FrequencyRecord and
// IndexEntry read and write through these offsets, and so do tests that look at a file's
// bytes, so that reader, writer and tests stand on one table.
#pragma once

#include <cstddef>

namespace pr2250::file_layout {

inline constexpr size_t kModeNameBytes = 21;  // length byte + 20 characters

// One 121-byte record of LISTFREQ.HRD.
namespace record {
inline constexpr size_t kSize = 121;
inline constexpr size_t kModeName = 0;
inline constexpr size_t kClassFlags = 21;     // u16
inline constexpr size_t kCommentLength = 23;  // u16
inline constexpr size_t kCommentText = 25;    // 80 characters
inline constexpr size_t kPanel = 105;         // 16 bytes; the first four the frequency in hertz
}  // namespace record

// One 31-byte entry of FREQLIST.NDX (an item of its collection).
namespace index_entry {
inline constexpr size_t kSize = 31;
inline constexpr size_t kFrequency = 0;  // i32, the key
inline constexpr size_t kModeName = 4;
inline constexpr size_t kClassFlags = 25;    // u16
inline constexpr size_t kRecordNumber = 27;  // i16
inline constexpr size_t kScanMark = 29;      // u16
}  // namespace index_entry

static_assert(record::kModeName + kModeNameBytes == record::kClassFlags);
static_assert(record::kCommentText + 80 == record::kPanel && record::kPanel + 16 == record::kSize);
static_assert(index_entry::kModeName + kModeNameBytes == index_entry::kClassFlags);
static_assert(index_entry::kScanMark + 2 == index_entry::kSize);

}  // namespace pr2250::file_layout
