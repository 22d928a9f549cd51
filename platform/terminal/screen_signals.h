// SPDX-License-Identifier: GPL-3.0-or-later
// The signals about the screen as input: SIGWINCH (the terminal changed size) and
// SIGTSTP (in raw mode Ctrl+Z is a key, so it comes only from outside, kill -TSTP).
// Their handler notes which came and writes to a self-pipe the terminal polls; the
// terminal then takes the new size, or gives the screen back, stops the process and
// takes the screen again when it is continued. Installed once, before curses starts,
// so that curses installs no handlers of its own and does not swap SIGTSTP's out and
// back around every screen update.
#pragma once

#include <memory>

namespace platform {

class ScreenSignals {
 public:
  // Installs the handlers; a signal that is ignored (SIGTSTP under a shell without
  // job control) stays so. Only one may exist at a time; nullptr when the pipe cannot
  // be made.
  [[nodiscard]] static std::unique_ptr<ScreenSignals> install();
  // Puts back the handlers that were there before.
  ~ScreenSignals();

  ScreenSignals(const ScreenSignals&) = delete;
  ScreenSignals& operator=(const ScreenSignals&) = delete;

  // Readable once a signal has arrived.
  int fd() const { return readFd_; }
  // Empties the pipe, which poll() found readable.
  void drain();
  // True once for each arrival (or several) since the last call.
  bool takeResize();
  bool takeStop();
  // Stops the process as SIGTSTP's default action does; returns once it is continued,
  // with the handler in place again.
  void stopProcess();

 private:
  ScreenSignals(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}

  int readFd_;
  int writeFd_;
};

}  // namespace platform
