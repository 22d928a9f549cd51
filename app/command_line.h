// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command-line options: which device each COM port is, the data
// directory, making a new data directory, help, version.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/serial_link.h"
#include "platform/system/command_line.h"

namespace pr2250 {

// Where the rigctld server listens.
struct ListenAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 4532;
  friend bool operator==(const ListenAddress&, const ListenAddress&) = default;
};

struct CommandLine {
  ComPortMap comPorts = defaultComPorts();   // with the --comN overrides applied
  std::array<bool, 4> comOverridden{};       // which ports an option named
  std::string dataDirectory = ".";           // -C DIR: where the four files are
  std::optional<std::string> initDirectory;  // --init [DIR]: make a data directory there
  bool demo = false;                         // --demo, with --init: the demo stations too
  std::optional<ListenAddress> rigctld;      // --rigctld[=[HOST:]PORT]: serve the network
  bool noRestore = false;                    // --no-restore: start as on a first run
  std::optional<std::string> audioDevice;    // --audio[=DEVICE]: the scan listens there
  // --record[=DIR]: the holds' recordings go there; empty: heard/ in the data directory.
  std::optional<std::string> recordDirectory;
  int64_t recordLimitMb = 2048;  // --record-limit=MB: the recordings' folder at most
  bool recordLimitGiven = false;
  std::string playDevice = "default";  // --play=DEVICE: where the HEARD window plays
  bool playGiven = false;
  bool help = false;
  bool version = false;
  std::string error;  // empty when the arguments were understood
};

// Parses argv (argv[0] is the program name). Never prints or exits: on error the
// caller prints `error` and usageText() and exits with status 2.
CommandLine parseCommandLine(int argc, const char* const argv[]);

// The options besides -h/--help and -V/--version.
std::span<const platform::OptionSpec> commandLineOptions();

// The help text, ending in a newline.
std::string usageText();

}  // namespace pr2250
