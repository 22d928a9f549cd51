// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db's command line: list, check, export and import on a data directory, with
// the texts of --help and the messages of each command.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/system/data_dir.h"
#include "platform/terminal/visible_text.h"

namespace pr2250::dbtool {

// Exit statuses: 0 done (check: clean), 1 problems found or rows refused, 2 a file could
// not be read or written (an import then changed nothing), the folder is in use, or the
// command line was wrong.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitTrouble = 2;
// An import whose records are in place but whose index could not be written.
inline constexpr int kExitIndexLost = 3;

std::string UsageText();

// Runs the command `args` (without the program name) and returns the exit status.
// Results go to `out`, reports and errors to `err`, their text from the data files and
// the list file made safe for a terminal of `charset`; `in` is read for the file "-".
// Run-time I/O errors are raised.
int RunDbTool(const std::vector<std::string>& args, platform::TextCharset charset, std::istream& in,
              std::ostream& out, std::ostream& err);

// The same on `dir` instead of the folder -C names, which still names the files in
// messages and is the folder import locks; nullptr is that folder.
int RunDbToolOn(platform::DataDir* dir, const std::vector<std::string>& args,
                platform::TextCharset charset, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace pr2250::dbtool
