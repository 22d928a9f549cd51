// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTSTP as input. In raw mode Ctrl+Z is a key, so the signal comes only from outside
// (kill -TSTP): its handler writes to a self-pipe the terminal polls, and the terminal
// then gives the screen back, stops the process and takes the screen again when it is
// continued. Installed once, before curses starts, so that curses neither installs a
// handler of its own nor swaps it out and back around every screen update.
#pragma once

#include <memory>

namespace platform {

class SuspendSignal {
 public:
  // Installs the handler, unless SIGTSTP is ignored (then it stays so and fd() never
  // becomes readable). Only one may exist at a time; nullptr when the pipe cannot be made.
  [[nodiscard]] static std::unique_ptr<SuspendSignal> install();
  // Puts back the handler that was there before.
  ~SuspendSignal();

  SuspendSignal(const SuspendSignal&) = delete;
  SuspendSignal& operator=(const SuspendSignal&) = delete;

  // Readable once the signal has arrived.
  int fd() const { return readFd_; }
  // Empties the pipe, which poll() found readable.
  void drain();
  // Stops the process as SIGTSTP's default action does; returns once it is continued,
  // with the handler in place again.
  void stopProcess();

 private:
  SuspendSignal(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}

  int readFd_;
  int writeFd_;
};

}  // namespace platform
