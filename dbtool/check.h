// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a data directory the way the console reads it, and saying in one line each
// what is wrong: malformed headers, an index that does not match the records, frequencies
// held by several records, more distinct frequencies or records than the index can
// reach, modes not in the catalogue, bad frequencies and over-long comments.
#pragma once

#include <string>
#include <vector>

#include "platform/system/data_dir.h"
#include "platform/terminal/visible_text.h"

namespace pr2250::dbtool {

enum class CheckStatus { kClean = 0, kProblems = 1, kUnreadable = 2 };

struct CheckReport {
  CheckStatus status = CheckStatus::kClean;
  std::vector<std::string> lines;   // "FILE: what is wrong"
  std::vector<std::string> mended;  // "FILE: ..." of what the console mends at its next start
  std::vector<std::string> notes;   // "FILE: ..." of what is sound but worth saying
};

// Reads the four files; changes nothing. Names from the files are shown for a terminal
// of `charset`. Read errors inside LISTFREQ.HRD are run-time I/O errors.
CheckReport CheckDataDirectory(platform::DataDir& dir, platform::TextCharset charset);

}  // namespace pr2250::dbtool
