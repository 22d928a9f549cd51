// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a full-size frequency database for benchmarks: LISTFREQ.HRD with 32,767
// records of distinct frequencies in scrambled order, the FREQLIST.NDX that matches it
// (full: 16,380 entries, some marked for scanning) and a TRANSMIS.MOD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/frequency_index.h"
#include "database/frequency_record.h"
#include "database/keyed_collection.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "platform/system/data_dir.h"

namespace pr2250::bench {

inline const std::vector<std::string>& BigDatabaseModes() {
  static const std::vector<std::string> modes = {
      "AM", "CW", "FAX", "LSB", "NAVTEX", "RTTY", "SITOR-B", "STANAG-4285", "UNKNOWN", "USB"};
  return modes;
}

// The frequency of record n: distinct for every n below 2,999,999, scattered over
// 10 Hz steps so that the index is built in no particular order.
inline int32_t BigDatabaseFrequency(int32_t n) {
  return 10 * static_cast<int32_t>((static_cast<int64_t>(n) * 1000003 + 12345) % 2999999);
}

// Writes LISTFREQ.HRD (`records` records) and, when asked, the matching FREQLIST.NDX and
// a TRANSMIS.MOD into `dir`.
inline void WriteBigDatabase(platform::DataDir& dir, int32_t records = 32767, bool withIndex = true,
                             bool withCatalogue = true) {
  const auto& modes = BigDatabaseModes();
  std::vector<uint8_t> file(static_cast<size_t>(records) * FrequencyRecord::kSize);
  auto index = NewFrequencyIndex();
  for (int32_t n = 0; n < records; ++n) {
    FrequencyRecord r;
    r.setFrequency(BigDatabaseFrequency(n));
    r.setModeName(modes[static_cast<size_t>(n) % modes.size()]);
    const std::string comment = "Station " + std::to_string(n) + "\r\nheard 23:15 UTC";
    r.CommentLength = static_cast<uint16_t>(comment.size());
    std::copy(comment.begin(), comment.end(), r.CommentText.begin());
    r.encode(std::span<uint8_t, FrequencyRecord::kSize>(file.data() + n * FrequencyRecord::kSize,
                                                        FrequencyRecord::kSize));
    IndexEntry e = IndexEntry::fromRecord(r, static_cast<int16_t>(n));
    e.ScanMark = n % 3 == 0 ? 1 : 0;
    (void)index->insert(e);  // beyond 16380 entries refused, as in a rebuild
  }
  std::unique_ptr<platform::File> out;
  if (dir.create(kRecordFileName, &out).ok()) {
    (void)out->writeAt(0, file);
    (void)out->close();
  }
  if (withIndex) {
    ObjectStream s(dir, kIndexFileName, ObjectStream::Mode::kCreate);
    s.putObject(index.get());
  }
  if (withCatalogue) {
    auto catalogue = BuildModeCatalogue(modes);
    ObjectStream s(dir, kModeCatalogueFileName, ObjectStream::Mode::kCreate);
    s.putObject(catalogue.get());
  }
}

}  // namespace pr2250::bench
