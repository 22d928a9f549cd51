// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the terminal back on every way out of the program: normal exit, an
// uncaught exception, a crash signal, or a fatal I/O error reported by main().
#pragma once

namespace platform {

// What restoreTerminal() runs; the terminal in use registers its own.
using TerminalRestorer = void (*)();
// Sets (or with nullptr clears) the restorer.
void setTerminalRestorer(TerminalRestorer restorer);

// Ends curses and sends the terminal's exit sequences. Safe to call more than
// once and from anywhere: a signal handler, std::terminate, an I/O error handler.
void restoreTerminal();

// While it lives, std::terminate and the crash signals (SEGV, BUS, FPE, ILL,
// ABRT, QUIT, TRAP, SYS) restore the terminal first; a crash signal is then raised again with its
// default action, so the core dump and exit status stay as they were. Its
// destructor restores the terminal and puts back the previous handlers.
// One guard at a time, made by main() right after the terminal.
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace platform
