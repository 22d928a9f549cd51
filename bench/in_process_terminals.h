// SPDX-License-Identifier: GPL-3.0-or-later
// The two pseudo-terminals of a benchmark that runs the console in its own process: the
// serial line, whose master side the benchmark reads, and the console's terminal with
// ncurses on its slave side.
#pragma once

#include <fcntl.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/pseudo_terminal.h"

namespace pr2250::bench {

struct InProcessTerminals {
  int serialMaster = -1;
  std::string serialSlave;
  std::unique_ptr<platform::PseudoTerminal> console;
  std::unique_ptr<platform::NcursesTerminal> terminal;  // xterm-256color, UTF-8
};

// Nothing, after a line on stderr, when one of them cannot be opened.
inline std::optional<InProcessTerminals> openInProcessTerminals(int columns, int rows) {
  InProcessTerminals ends;
  ends.serialMaster = posix_openpt(O_RDWR | O_NOCTTY);
  if (ends.serialMaster < 0 || grantpt(ends.serialMaster) != 0 ||
      unlockpt(ends.serialMaster) != 0) {
    std::perror("posix_openpt");
    return std::nullopt;
  }
  ends.serialSlave = ptsname(ends.serialMaster);
  ends.console = platform::PseudoTerminal::open(columns, rows);
  if (ends.console == nullptr) {
    std::fprintf(stderr, "no pseudo-terminal for the console\n");
    return std::nullopt;
  }
  std::string error;
  platform::TerminalOptions options;
  options.in = ends.console->in();
  options.out = ends.console->out();
  options.type = "xterm-256color";
  options.locale = "C.UTF-8";
  options.catchSignals = false;
  ends.terminal = platform::NcursesTerminal::open(options, error);
  if (ends.terminal == nullptr) {
    std::fprintf(stderr, "terminal: %s\n", error.c_str());
    return std::nullopt;
  }
  return ends;
}

}  // namespace pr2250::bench
