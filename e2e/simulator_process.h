// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-sim run in the background of an end-to-end test, its output in a file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The simulator the build made.
std::string simulatorBinary();

class SimulatorProcess {
 public:
  // Starts the simulator with `args` and TERM=xterm-256color; standard input is
  // /dev/null, standard output and error go to `outputFile` (a file, or a terminal's
  // slave).
  SimulatorProcess(const std::vector<std::string>& args, const std::string& outputFile);
  // Kills it if it still runs.
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  int pid() const { return pid_; }
  void signal(int signalNumber) const;
  // Its exit status once it has ended; nothing if it did not end normally in time.
  std::optional<int> waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(10));

 private:
  int pid_ = -1;  // -1 once reaped
};

// Polls until `path` exists (a link counts once its target does); false at the deadline.
bool waitForPath(const std::string& path,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace e2e
