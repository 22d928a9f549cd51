// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing the whole database at once: a new LISTFREQ.HRD and a new FREQLIST.NDX, put
// in place in an order after which a crash at any point leaves one of four sound states:
// the old records with the old index, the old records with no index, the new records
// with no index, the new records with the new index. No index means the next start
// rebuilds it from the records, as after any crash; old and new records never mix.
#pragma once

#include <span>
#include <string>

#include "database/frequency_record.h"
#include "database/keyed_collection.h"
#include "platform/system/data_dir.h"

namespace pr2250 {

struct DatabaseReplacement {
  enum class Stage {
    kUnchanged,    // failed before the new records were in place: the old ones stand
    kRecordsOnly,  // the new records are in place, the new index is not (the start rebuilds it)
    kComplete,     // both new files are in place and on the disk
  };
  Stage stage = Stage::kUnchanged;
  std::string file;           // the file whose operation failed
  platform::IoStatus status;  // why it failed (an errno, kShortWrite, or EIO)

  bool ok() const { return stage == Stage::kComplete; }
};

// Writes `records` as the complete new LISTFREQ.HRD beside the old one and forces it to
// the disk; removes FREQLIST.NDX; renames the new record file over the old one; then
// writes `index` as the new FREQLIST.NDX the same way, each step with its folder synced.
// The record file is only ever replaced beside the old one, never rewritten in place: a
// folder that takes no new file refuses it before anything is written. TERM, INT, HUP and
// QUIT are held back meanwhile and act once it returns. The caller must hold the data
// folder and make `index` point into `records`.
[[nodiscard]] DatabaseReplacement ReplaceDatabaseFiles(platform::DataDir& dir,
                                                       std::span<const FrequencyRecord> records,
                                                       const LongKeyCollection& index);

// The one line for a failed replacement, without the program's name: what failed and
// which state the database is in.
std::string DescribeDatabaseReplacement(const DatabaseReplacement& result);

}  // namespace pr2250
