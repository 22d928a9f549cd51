// The program's command-line options: which device each COM port is, the data
// directory, making a new data directory, help, version.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "link/serial_link.h"

namespace pr2250 {

struct CommandLine {
  ComPortMap comPorts = defaultComPorts();   // with the --comN overrides applied
  std::array<bool, 4> comOverridden{};       // which ports an option named
  std::string dataDirectory = ".";           // -C DIR: where the four files are
  std::optional<std::string> initDirectory;  // --init [DIR]: make a data directory there
  bool help = false;
  bool version = false;
  std::string error;  // empty when the arguments were understood
};

// Parses argv (argv[0] is the program name). Never prints or exits: on error the
// caller prints `error` and usageText() and exits with status 2.
CommandLine parseCommandLine(int argc, const char* const argv[]);

// The help text, ending in a newline.
std::string usageText();

}  // namespace pr2250
