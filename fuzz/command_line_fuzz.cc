// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the four programs' command lines: the input, split at NUL bytes, is the
// argument list. Every parser must end without failing, give an error or a result, and
// name a wrong option in its error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "dbtool/options.h"
#include "platform/system/command_line.h"
#include "sim/command_line.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> argumentsOf(std::string_view input) {
  std::vector<std::string> arguments;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> arguments =
      argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<const char*> argv{"pr2250rc"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const int argc = static_cast<int>(argv.size());

  const pr2250::CommandLine console = pr2250::parseCommandLine(argc, argv.data());
  if (console.error.empty() && console.rigctld) check(console.rigctld->port != 0);
  const pr2250::sim::SimCommandLine sim = pr2250::sim::parseSimCommandLine(argc, argv.data());
  if (sim.error.empty()) check(sim.address >= 0 && sim.address <= 63);
  const pr2250::dbtool::Options db = pr2250::dbtool::ParseOptions(arguments);
  if (db.error.empty() && !db.help && !db.version) check(!db.command.empty());

  const platform::ParsedArguments modes = platform::parseArguments({}, arguments);
  // A program without options of its own refuses every option but -h, -V and their
  // long names, and says which.
  for (const std::string& a : arguments) {
    if (a == "--") break;
    const bool standard = a == "-h" || a == "-V" || a == "--help" || a == "--version";
    if (a.size() > 1 && a[0] == '-' && !standard) {
      const std::string name = a.starts_with("--") ? a.substr(0, a.find('=')) : a;
      check(modes.error.find("'" + a + "'") != std::string::npos ||
            modes.error.find("'" + name + "'") != std::string::npos);
      break;
    }
  }
  return 0;
}
