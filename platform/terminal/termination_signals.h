// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that would end the program without a core dump (SIGTERM, SIGHUP,
// SIGINT, SIGUSR1, SIGALRM, the real-time signals, ...) as input: their handlers
// only write to a self-pipe that the terminal polls beside the keyboard, so the
// application ends its session normally (and saves) instead of being killed
// mid-way with the terminal left raw. SIGPIPE is ignored meanwhile.
#pragma once

#include <memory>

namespace platform {

class TerminationSignals {
 public:
  // Installs the handlers with sigaction and without SA_RESTART, so a blocked
  // poll() returns at once. Signals already ignored stay ignored. Only one
  // instance may exist at a time; nullptr when the pipe cannot be made.
  [[nodiscard]] static std::unique_ptr<TerminationSignals> install();
  // Puts back the handlers that were there before.
  ~TerminationSignals();

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Readable once a signal has arrived: it ends a poll() at once.
  int fd() const { return readFd_; }
  // True when a signal arrived since the last call; empties the pipe then. Makes no
  // system call while none arrived, so that it can be asked before every event.
  bool takePending();
  // Empties the pipe, which poll() found readable.
  void drain();

 private:
  TerminationSignals(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}

  int readFd_;
  int writeFd_;
};

}  // namespace platform
