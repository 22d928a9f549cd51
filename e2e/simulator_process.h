// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-sim run in the background of an end-to-end test, its output in a file.
#pragma once

#include <string>
#include <vector>

#include "e2e/background_process.h"

namespace e2e {

// The simulator the build made.
std::string simulatorBinary();

class SimulatorProcess : public BackgroundProcess {
 public:
  // Starts the simulator with `args` and TERM=xterm-256color; standard input is
  // /dev/null, standard output and error go to `outputFile` (a file, or a terminal's
  // slave).
  SimulatorProcess(const std::vector<std::string>& args, const std::string& outputFile);
};

}  // namespace e2e
