// SPDX-License-Identifier: GPL-3.0-or-later
// A program run in the background of an end-to-end test (a simulator, an X server, a
// database server, a peer's program), its output in a file.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class BackgroundProcess {
 public:
  // Starts argv[0], found on the PATH, with the test's environment; standard input is
  // /dev/null, standard output and error go to `outputFile` (a file, or a terminal's
  // slave). `env NAME=VALUE program ...` sets variables of its own.
  BackgroundProcess(const std::vector<std::string>& argv, const std::string& outputFile);
  // Kills it if it still runs.
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  int pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  void signal(int signalNumber) const;
  // Its exit status once it has ended; nothing if it did not end normally in time.
  std::optional<int> waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Ends it with SIGTERM, then SIGKILL when it has not gone within the deadline.
  void stop(std::chrono::milliseconds deadline = std::chrono::seconds(10));

 private:
  int pid_ = -1;  // -1 once reaped
};

// Polls the condition every 100 ms until it holds (true) or the limit has passed (false).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// What a file holds now (a program's output so far); empty when it cannot be read.
std::string fileText(const std::string& path);

// Polls until `path` exists (a link counts once its target does); false at the deadline.
bool waitForPath(const std::string& path,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace e2e
