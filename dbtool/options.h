// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db's command line as options: the command, its words and the options each
// command accepts, with the first fault found.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbtool/formats.h"
#include "dbtool/import.h"
#include "platform/system/command_line.h"
#include "platform/terminal/visible_text.h"

namespace pr2250::dbtool {

struct Options {
  platform::TextCharset charset = platform::TextCharset::kUtf8;
  std::string command;
  std::string directory = ".";
  bool help = false;
  bool version = false;
  std::optional<Format> format;
  std::string output;                    // export: empty is standard output
  std::string file;                      // import
  std::vector<std::string> frequencies;  // delete
  std::string mode;                      // list: only this mode; import: for rows without one
  std::string find;  // list: the nearest frequency, or the entries holding the text
  bool scanOnly = false;
  bool force = false;  // export: -o may write over a file that is there
  ImportOptions import;
  // heard
  std::string heardFormat = "text";             // text, csv or json
  std::optional<int64_t> since, until, before;  // UTC ms
  std::string frequency;                        // as delete takes it
  bool summary = false;
  bool prune = false;
  std::string error;
};

// The options besides -h/--help and -V/--version.
std::span<const platform::OptionSpec> CommandLineOptions();

// Parses `args` (without the program name); `error` tells the first fault, empty when none.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace pr2250::dbtool
