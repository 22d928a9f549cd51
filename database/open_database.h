// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDatabase: the frequency database as a program has it open. The console's is owned
// by its DataFiles, filled at start-up and emptied at shutdown, and lent to the windows
// that show and change it; a test or a tool holds one of its own.
#pragma once

#include <memory>

#include "database/frequency_record_file.h"
#include "database/keyed_collection.h"
#include "platform/system/data_dir.h"

namespace pr2250 {

struct OpenDatabase {
  // LISTFREQ.HRD, open for the whole run; null while it is not open.
  std::unique_ptr<FrequencyRecordFile> RecordFile;
  // The data folder RecordFile lies in, while it is open in the console (for deleting,
  // which replaces the file whole); null otherwise. Borrowed.
  platform::DataDir* RecordFolder = nullptr;
  // The frequency index; null until it is loaded or rebuilt.
  std::unique_ptr<LongKeyCollection> FrequencyIndex;
  // The transmission-mode catalogue read from TRANSMIS.MOD; null until it is read.
  std::unique_ptr<StringKeyCollection> ModeCatalogue;
};

}  // namespace pr2250
