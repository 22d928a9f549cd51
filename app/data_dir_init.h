// SPDX-License-Identifier: GPL-3.0-or-later
// Making a ready data directory for a first run: the shipped mode catalogue, an
// empty record file and the default presets, without touching a file that exists.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/system/data_dir.h"

namespace pr2250 {

// What became of one of the three files.
struct InitStep {
  std::string name;  // the file's name as made, or as found (whatever its letter case)
  enum class Outcome { kMade, kKept, kFailed } outcome;
  int error = 0;  // the errno value when kFailed
};

// Makes each vital file that `dir` does not hold under any letter case: TRANSMIS.MOD
// with the bytes of `catalogue`, an empty LISTFREQ.HRD, Plessey.SYS with the built-in
// presets. The index is left to the console, which builds it at its first start.
std::vector<InitStep> InitDataDirectory(platform::DataDir& dir, std::span<const uint8_t> catalogue);

// The vital files of the console that `dir` lacks, cannot open for reading and writing,
// or that hold what the console cannot start on (a short Plessey.SYS, a TRANSMIS.MOD
// that is no mode catalogue), each with the reason: "TRANSMIS.MOD (No such file or
// directory)", "Plessey.SYS (7 bytes, fewer than 18)".
std::vector<std::string> VitalFileProblems(platform::DataDir& dir);

// The one line that refuses a start, before any file is written, when a data file is a
// link its owner made to a file of another owner ("PATH -> TARGET: ..."); empty when
// there is none.
std::string ForeignLinkRefusal(const platform::RealDataDir& dir);

}  // namespace pr2250
