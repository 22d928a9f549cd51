// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator as a background program of its own terminal type.
#include "e2e/simulator_process.h"

namespace e2e {
namespace {

std::vector<std::string> simulatorCommand(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"env", "TERM=xterm-256color", simulatorBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

std::string simulatorBinary() { return PR2250RC_SIM_BINARY; }

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& args,
                                   const std::string& outputFile)
    : BackgroundProcess(simulatorCommand(args), outputFile) {}

}  // namespace e2e
