// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency index: one IndexEntry per monitored frequency in frequency order, each
// pointing at its record in LISTFREQ.HRD. It is what the database list shows and what
// scanning walks; the record file is the master it is rebuilt from.
#pragma once

#include <memory>
#include <vector>

#include "database/frequency_record_file.h"
#include "database/keyed_collection.h"

namespace pr2250 {

inline constexpr const char* kIndexFileName = "FREQLIST.NDX";
inline constexpr int kIndexInitialLimit = 1000;
inline constexpr int kIndexDelta = 200;

// A new empty index: limit 1000, delta 200, 31-byte items.
std::unique_ptr<LongKeyCollection> NewFrequencyIndex();

// Builds an index from every record in record order (at most kMaxRecords records); for
// a frequency held by several records the lowest record number wins, and beyond 16380
// distinct frequencies the rest are refused.
std::unique_ptr<LongKeyCollection> RebuildIndex(FrequencyRecordFile& file);

// One thing wrong with a loaded index beside the record file.
struct IndexFinding {
  enum class Kind {
    kPastEnd,         // the entry points past the last record
    kOtherFrequency,  // the entry's record holds another frequency
    kOtherMode,       // the entry's record names another mode
  };
  Kind kind;
  int position = 0;
  IndexEntry entry;
  IndexEntry record;  // the entry's record as an entry would copy it (not for kPastEnd)
};

// What the console does about a finding at start-up.
enum class IndexRemedy {
  kRebuild,         // the index is rebuilt from the records and scan marks are lost
  kTakeRecordMode,  // the entry takes its record's mode and keeps its scan mark
};
IndexRemedy RemedyFor(IndexFinding::Kind kind);

// What is wrong with an index beside the record file, read in one sequential pass that
// goes as far as the checks ask (to the last record an entry points at, or to the end
// while the index has room for records it lacks): an index that is not well formed is
// rebuilt whatever else holds; otherwise every entry must point at an existing record
// holding the entry's frequency. The records the index
// lacks (added while the index file was out of date) are the first of each frequency it
// does not hold, in record order, as many as would make it full; the console adds their
// entries as a rebuild would give them.
struct IndexReview {
  bool wellFormed = false;
  std::vector<IndexFinding> findings;  // in index order
  std::vector<IndexEntry> missing;     // the records' entries, in record order

  // Whether a finding can only be mended by a rebuild.
  bool mustRebuild() const;
};
IndexReview ReviewIndex(const LongKeyCollection& index, FrequencyRecordFile& file);

// Mends a loaded index as its review says, each entry keeping its scan mark; returns
// false, changing nothing, when the index must be rebuilt instead.
bool ReconcileIndex(LongKeyCollection& index, FrequencyRecordFile& file);

// Whether the index is in strict ascending key order with 31-byte items and duplicates 0.
bool IndexWellFormed(const LongKeyCollection& index);

}  // namespace pr2250
