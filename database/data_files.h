// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency database's part of start-up and shutdown: TRANSMIS.MOD is read,
// FREQLIST.NDX read and deleted, LISTFREQ.HRD opened (and the index rebuilt from it when
// needed), and on the way out the index is written back and the record file closed.
// DataFiles owns the database they make, which the console's windows borrow.
#pragma once

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/open_database.h"
#include "platform/system/data_dir.h"

namespace pr2250 {

class DataFiles {
 public:
  // `dir` must outlive this object.
  explicit DataFiles(platform::DataDir& dir) : dir_(dir) {}

  // The database the files hold, as start-up read it and the windows change it; it lives
  // as long as this object.
  OpenDatabase& database() { return database_; }

  // Start-up: reads TRANSMIS.MOD into the database's ModeCatalogue. Returns false, the
  // catalogue left empty, when it cannot be read (see LoadModeCatalogue): a vital file
  // missing.
  [[nodiscard]] bool loadModeCatalogue();

  // Start-up: reads FREQLIST.NDX into FrequencyIndex and deletes the file. Returns false
  // when it cannot be read (missing, short, foreign, malformed, read-only, or holding no
  // index); the file is then left alone and openRecordFile() rebuilds the index. Where
  // the file cannot be deleted (a read-only folder) it is emptied instead, which the next
  // start reads as no index just the same; only when that fails too is it a run-time I/O
  // error. Call once.
  bool loadIndex();

  // Start-up, after loadIndex(): opens LISTFREQ.HRD as RecordFile. Returns false (a vital
  // file missing) when it is missing or cannot be opened for reading and writing; no
  // rebuild is attempted then. Otherwise rebuilds the index when loadIndex() failed, or
  // checks a loaded index against the records and rebuilds it when it does not match.
  // Read errors are run-time I/O errors.
  [[nodiscard]] bool openRecordFile();

  // Shutdown: writes FrequencyIndex to FREQLIST.NDX beside the old name and renames it
  // into place. A failed write leaves any old file as it was and is returned (why the
  // file operation failed, or EIO), for a warning only: it never ends the program. With
  // no index (a failed start-up that neither read nor rebuilt one) no FREQLIST.NDX is
  // written and any old one is removed, so the next start rebuilds.
  [[nodiscard]] platform::IoStatus saveIndex();

  // Shutdown: closes RecordFile if it is open; a failed close is a run-time I/O error.
  void closeRecordFile();

  // Whether the index in use was built from the records at this start-up.
  bool indexRebuilt() const { return rebuilt_; }

 private:
  bool emptyIndexFile();

  platform::DataDir& dir_;
  OpenDatabase database_;
  bool rebuildPending_ = false;
  bool rebuilt_ = false;
};

// The warning for a failed saveIndex(), without the program's name: "FREQLIST.NDX: the
// index could not be saved (No space left on device); the next start rebuilds it".
std::string DescribeIndexSaveFailure(platform::IoStatus status);

}  // namespace pr2250
