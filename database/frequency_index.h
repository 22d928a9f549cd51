// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency index: one IndexEntry per monitored frequency in frequency order, each
// pointing at its record in LISTFREQ.HRD. It is what the database list shows and what
// scanning walks; the record file is the master it is rebuilt from.
#pragma once

#include <memory>

#include "database/frequency_record_file.h"
#include "database/keyed_collection.h"

namespace pr2250 {

inline constexpr const char* kIndexFileName = "FREQLIST.NDX";
inline constexpr int kIndexInitialLimit = 1000;
inline constexpr int kIndexDelta = 200;

// The program-wide index; empty (nullptr) until it is loaded or rebuilt at start-up.
inline std::unique_ptr<LongKeyCollection> FrequencyIndex;

// A new empty index: limit 1000, delta 200, 31-byte items.
std::unique_ptr<LongKeyCollection> NewFrequencyIndex();

// Builds an index from every record in record order (at most kMaxRecords records); for
// a frequency held by several records the lowest record number wins, and beyond 16380
// distinct frequencies the rest are refused.
std::unique_ptr<LongKeyCollection> RebuildIndex(FrequencyRecordFile& file);

// Whether a loaded index can stand for the record file, tested in one sequential pass:
// every entry must point at an existing record holding the entry's frequency, and the
// keys must ascend strictly. When it can, an entry whose record names another mode
// takes the record's mode, records whose frequency the index lacks (added while the
// index file was out of date) get entries, as a rebuild would give them, and every
// entry keeps its scan mark. Returns false when the index must be rebuilt.
bool ReconcileIndex(LongKeyCollection& index, FrequencyRecordFile& file);

// Whether the index is in strict ascending key order with 31-byte items and duplicates 0.
bool IndexWellFormed(const LongKeyCollection& index);

}  // namespace pr2250
