// SPDX-License-Identifier: GPL-3.0-or-later
// Taking frequencies out of the database for good: the records that remain, in their
// order, and an index whose record numbers follow them. Every record of a frequency goes,
// also an older one the index never pointed at, so that no rebuild brings it back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "database/frequency_record.h"
#include "database/keyed_collection.h"
#include "database/open_database.h"
#include "platform/system/data_dir.h"

namespace pr2250 {

struct FrequencyRemoval {
  std::vector<FrequencyRecord> records;      // the records that remain, in file order
  std::unique_ptr<LongKeyCollection> index;  // `index` without the frequencies, renumbered
  int removedRecords = 0;
  int removedEntries = 0;
};

// The database without every record and entry of each of `frequencies`. Entries of other
// frequencies keep their mode, class flags and scan mark, their record number lowered by
// the records removed before theirs; an entry whose record number points past the records
// keeps it unchanged. `index` is not changed.
FrequencyRemoval WithoutFrequencies(std::span<const FrequencyRecord> records,
                                    const LongKeyCollection& index,
                                    std::span<const int32_t> frequencies);

// How many records of `records` hold `frequency`.
int RecordsOfFrequency(std::span<const FrequencyRecord> records, int32_t frequency);

// Deletes every record of `frequency` from the database the console has open: `db`'s
// RecordFile over `dir` and its FrequencyIndex. The remaining records become a complete
// new LISTFREQ.HRD, synced and renamed over the old one (ReplaceDatabaseFiles); then
// RecordFile is the new file, FrequencyIndex the renumbered index, and no FREQLIST.NDX is
// left on the disk, as while the console runs. Returns "" then; otherwise one line saying
// why nothing changed. A failure to open the new file is a run-time I/O error.
std::string DeleteFrequencyFromOpenDatabase(OpenDatabase& db, platform::DataDir& dir,
                                            int32_t frequency);

}  // namespace pr2250
