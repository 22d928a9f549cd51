// SPDX-License-Identifier: GPL-3.0-or-later
// A pseudo-terminal pair for running the real terminal code off-screen: the
// NcursesTerminal works on the slave side, a test or benchmark plays the user
// and the terminal emulator on the master side.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class PseudoTerminal {
 public:
  // A pair whose window is `width` x `height` cells; nullptr when the system has none.
  [[nodiscard]] static std::unique_ptr<PseudoTerminal> open(int width, int height);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave side as TerminalOptions::in and ::out; they live as long as this.
  FILE* in() const { return in_; }
  FILE* out() const { return out_; }

  // Sends bytes as if typed on the terminal.
  void type(std::string_view bytes);
  // Everything written to the slave since the last call. Marks the end of the
  // stream on the slave and reads up to that mark, so it never guesses with a
  // delay; an empty string after `timeoutMs` without the mark.
  std::string takeOutput(int timeoutMs = 5000);
  // Runs `write`, which writes to the slave, on a thread of its own while reading what
  // it writes, so that more than the terminal's buffer holds cannot block it; returns
  // everything written to the slave since the last take, as takeOutput() does.
  std::string takeOutputOf(const std::function<void()>& write);
  // Changes the window size, as a terminal emulator does when resized.
  void resize(int width, int height);
  // Closes the master side: the terminal has gone away.
  void hangUp();

 private:
  PseudoTerminal(int master, int slave, FILE* in, FILE* out)
      : master_(master), slave_(slave), in_(in), out_(out) {}

  int master_;
  int slave_;  // kept for the end mark
  FILE* in_;
  FILE* out_;
};

}  // namespace platform
