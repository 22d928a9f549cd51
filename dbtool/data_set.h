// SPDX-License-Identifier: GPL-3.0-or-later
// A data directory as the database tool reads it: the mode catalogue, the index the
// console would use (FREQLIST.NDX when it can stand for the records, otherwise rebuilt
// from them, in memory only) and every record of LISTFREQ.HRD. Reading changes no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/frequency_record.h"
#include "database/frequency_record_file.h"
#include "database/keyed_collection.h"
#include "platform/system/data_dir.h"

namespace pr2250::dbtool {

class DataSet {
 public:
  // kReadOnly opens every file for reading only, so read-only files (a CD-ROM, another
  // user's folder) are read; a write to its record file is a run-time I/O error.
  // kReadWrite opens them as the console does, for a set that is to be changed.
  enum class Access { kReadOnly, kReadWrite };
  // Whether the set is of no use without its mode catalogue.
  enum class Catalogue { kOptional, kRequired };

  // Reads the directory. Returns nullptr with `error` (one line naming the file) when
  // LISTFREQ.HRD cannot be opened, or, with Catalogue::kRequired, when TRANSMIS.MOD cannot
  // be read. Reads the mode catalogue when it can. Read errors inside the record file are run-time
  // I/O errors. `dir` must outlive it.
  static std::unique_ptr<DataSet> read(platform::DataDir& dir, Access access, Catalogue catalogue,
                                       std::string* error);

  platform::DataDir& dir() { return dir_; }
  // Whether the index had to be built from the records (FREQLIST.NDX missing, unreadable
  // or not matching).
  bool indexRebuilt() const { return indexRebuilt_; }
  // Why the index was rebuilt, for a line after "FREQLIST.NDX: ": "none", "cannot be read
  // (Input/output error)", "not a readable index", "does not match LISTFREQ.HRD"; empty when
  // FREQLIST.NDX was used.
  const std::string& rebuildReason() const { return rebuildReason_; }
  // Whether reading FREQLIST.NDX failed on an I/O error (not for a missing or malformed
  // file): what it held, the scan marks above all, may still be there to save.
  bool indexReadFailed() const { return indexReadFailed_; }

  // TRANSMIS.MOD as read; null when it could not be read (with Catalogue::kOptional).
  const StringKeyCollection* modeCatalogue() const { return modeCatalogue_.get(); }
  LongKeyCollection& index() { return *index_; }
  const LongKeyCollection& index() const { return *index_; }
  IndexEntry entryAt(int position) const;
  FrequencyRecordFile& recordFile() { return *file_; }
  // The whole records of LISTFREQ.HRD the index can reach (at most kMaxRecords), so that
  // a file of any length is read in bounded memory.
  const std::vector<FrequencyRecord>& records() const { return records_; }
  std::vector<FrequencyRecord>& records() { return records_; }
  // Every whole record of LISTFREQ.HRD, also those beyond what the index can reach.
  int64_t recordCount() const { return recordCount_; }

 private:
  explicit DataSet(platform::DataDir& dir) : dir_(dir) {}

  platform::DataDir& dir_;
  bool indexRebuilt_ = false;
  bool indexReadFailed_ = false;
  std::string rebuildReason_;
  std::unique_ptr<StringKeyCollection> modeCatalogue_;
  std::unique_ptr<LongKeyCollection> index_;
  std::unique_ptr<FrequencyRecordFile> file_;
  std::vector<FrequencyRecord> records_;
  int64_t recordCount_ = 0;
};

// "FREQLIST.NDX: none; the index was rebuilt from LISTFREQ.HRD, no entry is marked for
// scanning" when the index in use was rebuilt; empty when FREQLIST.NDX was used or the
// record file holds no record.
std::string RebuiltIndexText(const DataSet& set);

// The text of an I/O status for a message: "No such file or directory".
std::string IoStatusText(platform::IoStatus status);
// Why a file did not open, after its name: "not a regular file", "cannot be opened:
// Permission denied".
std::string OpenFailureText(platform::IoStatus status);

}  // namespace pr2250::dbtool
