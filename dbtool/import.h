// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a list into the database: every row is checked as the entry dialog would
// check it, new frequencies are added after the records in the file's order, existing
// ones are overwritten on request, and the whole new record file and index replace the
// old ones all-or-nothing (ReplaceDatabaseFiles).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbtool/data_set.h"
#include "dbtool/source_rows.h"

namespace pr2250::dbtool {

struct ImportOptions {
  bool replace = false;     // overwrite the record of a frequency already in the database
  bool dryRun = false;      // report only
  bool skipBad = false;     // write the good rows when some are refused
  bool exact = false;       // refuse a frequency off the 10 Hz grid instead of rounding it
  std::string defaultMode;  // UTF-8; for rows without a mode
  std::vector<std::pair<std::string, std::string>> map;  // UTF-8 mode renames, FROM=TO
};

struct ImportResult {
  int added = 0;
  int replaced = 0;
  int unchanged = 0;  // already in the database or earlier in the file
  int refused = 0;
  int rounded = 0;            // of those added or replaced, rows whose frequency was off the grid
  bool written = false;       // the new records are in place
  bool indexWritten = false;  // and the new index too
  std::vector<std::string> report;  // one line per row not added: "line 7: ..."
};

// An import, one row at a time, so that no table of all the rows is kept: take() checks
// each row as the entry dialog would, and finish() writes the rows taken, unless a dry run
// or a refusal (without skipBad) forbids it. `set` must have been read with the catalogue
// and outlive the import; afterwards it no longer matches the files.
class RowImport {
 public:
  RowImport(DataSet& set, const ImportOptions& options);
  ~RowImport();
  RowImport(const RowImport&) = delete;
  RowImport& operator=(const RowImport&) = delete;

  void take(const SourceRow& row);
  // Returns false with `error` (one line) when the record file holds more records than
  // the index can reach (nothing imported, no report), or when writing failed: `written`
  // then tells whether the new records are in place (the console rebuilds the missing
  // index) or the database is as it was.
  [[nodiscard]] bool finish(ImportResult* result, std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The name in `catalogue` a mode given outside stands for: `--map` applied, then the exact
// name, then the name in capitals. Empty when the catalogue (none when null) has no such
// mode.
std::string CatalogueMode(const StringKeyCollection* catalogue, std::u32string_view mode,
                          const ImportOptions& options);

}  // namespace pr2250::dbtool
