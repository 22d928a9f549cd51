// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's command-line options.
#pragma once

#include <span>
#include <string>

#include "platform/system/command_line.h"
#include "sim/simulated_receiver.h"

namespace pr2250::sim {

struct SimCommandLine {
  std::string link;    // --link: a symbolic link to make to the pseudo-terminal
  std::string device;  // --device: listen on this serial device instead
  std::string log;     // --log: the file of log lines
  int address = kDefaultAddress;
  bool help = false;
  bool version = false;
  std::string error;  // empty when the arguments were understood
};

// Parses argv (argv[0] is the program name); options take their value as the next
// argument or after '='. Never prints or exits.
SimCommandLine parseSimCommandLine(int argc, const char* const argv[]);

// The options besides -h/--help and -V/--version.
std::span<const platform::OptionSpec> simCommandLineOptions();

// The help text, ending in a newline.
std::string simUsageText();

}  // namespace pr2250::sim
