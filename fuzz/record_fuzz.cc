// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the database start-up: any FREQLIST.NDX with any LISTFREQ.HRD must give an
// index in which every entry points at a record holding its frequency, every indexed
// record's frequency is found, and which a second start loads unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/data_files.h"
#include "database/frequency_index.h"
#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// What `files` writes as FREQLIST.NDX at the shutdown.
std::vector<uint8_t> indexBytes(pr2250::DataFiles& files, platform::MemoryDataDir& dir) {
  check(files.saveIndex().ok());
  return dir.contents(pr2250::kIndexFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes say how much of the rest is the index; the others are records.
  const size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  platform::MemoryDataDir dir;
  dir.put("freqlist.ndx", std::vector<uint8_t>(data + 2, data + 2 + split));
  dir.put("LISTFREQ.HRD", std::vector<uint8_t>(data + 2 + split, data + size));

  pr2250::DataFiles files(dir);
  files.loadIndex();
  check(files.openRecordFile());
  pr2250::OpenDatabase& db = files.database();
  pr2250::LongKeyCollection& index = *db.FrequencyIndex;
  check(pr2250::IndexWellFormed(index));
  const int32_t records = db.RecordFile->recordCount();
  for (int i = 0; i < index.count(); ++i) {
    const pr2250::IndexEntry e = *index.itemAt(i);
    check(e.RecordNumber >= 0 && e.RecordNumber < records);
    const pr2250::FrequencyRecord r = db.RecordFile->readRecord(e.RecordNumber);
    check(r.frequency() == e.Frequency);
    check(pr2250::FrequencyRecord::decode(r.encode()) == r);
  }
  for (int32_t n = 0; n < records; ++n) {
    check(index.find(db.RecordFile->readRecord(n).frequency()).found);
  }

  // Shut down and start again: the index written must load as it was, without a rebuild.
  const std::vector<uint8_t> saved = indexBytes(files, dir);
  files.closeRecordFile();
  pr2250::DataFiles again(dir);
  check(again.loadIndex());
  check(again.openRecordFile());
  check(!again.indexRebuilt());
  check(indexBytes(again, dir) == saved);
  again.closeRecordFile();
  return 0;
}
