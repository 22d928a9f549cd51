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

std::vector<uint8_t> indexBytes(platform::MemoryDataDir& dir) {
  pr2250::DataFiles files(dir);
  check(files.saveIndex().ok());
  return dir.contents(pr2250::kIndexFileName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (pr2250::RegisterCollectionTypes(), true);
  (void)registered;
  if (size < 2) return 0;
  // The first two bytes say how much of the rest is the index; the others are records.
  const size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  platform::MemoryDataDir dir;
  dir.put("freqlist.ndx", std::vector<uint8_t>(data + 2, data + 2 + split));
  dir.put("LISTFREQ.HRD", std::vector<uint8_t>(data + 2 + split, data + size));

  pr2250::DataFiles files(dir);
  files.loadIndex();
  check(files.openRecordFile());
  pr2250::LongKeyCollection& index = *pr2250::FrequencyIndex;
  check(pr2250::IndexWellFormed(index));
  const int32_t records = pr2250::RecordFile->recordCount();
  for (int i = 0; i < index.count(); ++i) {
    const pr2250::IndexEntry e = *index.itemAt(i);
    check(e.RecordNumber >= 0 && e.RecordNumber < records);
    const pr2250::FrequencyRecord r = pr2250::RecordFile->readRecord(e.RecordNumber);
    check(r.frequency() == e.Frequency);
    check(pr2250::FrequencyRecord::decode(r.encode()) == r);
  }
  for (int32_t n = 0; n < records; ++n) {
    check(index.find(pr2250::RecordFile->readRecord(n).frequency()).found);
  }

  // Shut down and start again: the index written must load as it was, without a rebuild.
  const std::vector<uint8_t> saved = indexBytes(dir);
  files.closeRecordFile();
  pr2250::DataFiles again(dir);
  check(again.loadIndex());
  check(again.openRecordFile());
  check(!again.indexRebuilt());
  check(indexBytes(dir) == saved);
  again.closeRecordFile();
  pr2250::FrequencyIndex.reset();
  return 0;
}
