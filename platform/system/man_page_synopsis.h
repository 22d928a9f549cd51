// SPDX-License-Identifier: GPL-3.0-or-later
// For tests: what a program's man page (its scdoc source) says in SYNOPSIS, held to the
// program's table of options.
#pragma once

#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "platform/system/command_line.h"

namespace platform {

// The SYNOPSIS section of the scdoc page at `path`; empty when it has none.
inline std::string manPageSynopsis(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const size_t begin = page.find("# SYNOPSIS\n");
  const size_t end = page.find("\n# ", begin + 1);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return page.substr(begin, end - begin);
}

// The options of `options` that `synopsis` names by neither name (in bold, *-C* or
// *--directory*), and -h/--help or -V/--version when it names neither, one a line.
inline std::string optionsMissingFrom(const std::string& synopsis,
                                      std::span<const OptionSpec> options) {
  const auto named = [&synopsis](char shortName, std::string_view longName) {
    return (shortName != 0 &&
            synopsis.find(std::string("*-") + shortName + "*") != std::string::npos) ||
           (!longName.empty() &&
            synopsis.find("*" + std::string(longName) + "*") != std::string::npos);
  };
  std::string missing;
  for (const OptionSpec& o : options)
    if (!named(o.shortName, o.longName)) missing += std::string(o.longName) + "\n";
  if (!named('h', "--help")) missing += "--help\n";
  if (!named('V', "--version")) missing += "--version\n";
  return missing;
}

}  // namespace platform
