// SPDX-License-Identifier: GPL-3.0-or-later
// A console run for end-to-end tests: a data directory with the four files, a
// pseudo-terminal as COM1, and the real binary in a tmux pane.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "e2e/pseudo_terminal.h"
#include "e2e/tmux_session.h"

namespace e2e {

// The shipped mode catalogue the build wrote.
std::vector<unsigned char> shippedModeCatalogue();
// Plessey.SYS with the receiver address and the port index given (offsets default).
std::vector<unsigned char> presetsFile(int address, int portIndex);

// Waits for the start-up screen, then moves the focus from the database list, which has it
// at start, to the control panel. False when the screen did not come.
[[nodiscard]] bool focusThePanel(TmuxSession& tmux);

class Console {
 public:
  // A directory with TRANSMIS.MOD, an empty LISTFREQ.HRD and Plessey.SYS on COM1.
  Console();
  TempDir& dir() { return dir_; }
  PseudoTerminal& line() { return line_; }
  // Starts the console with COM1 pointed at the pseudo-terminal.
  TmuxSession& start(std::vector<std::string> extraArgs = {}, const PaneSetup& pane = {});
  // The command line start() runs.
  std::vector<std::string> command(std::vector<std::string> extraArgs = {});
  TmuxSession& session() { return *session_; }

 private:
  TempDir dir_;
  PseudoTerminal line_;
  std::unique_ptr<TmuxSession> session_;
};

}  // namespace e2e
