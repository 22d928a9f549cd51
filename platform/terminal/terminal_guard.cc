// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers that restore the terminal before the program goes.
#include "platform/terminal/terminal_guard.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

namespace platform {
namespace {

// The signals whose default is a core dump, but for SIGXCPU and SIGXFSZ, which
// end the session normally (termination_signals.h).
constexpr std::array<int, 8> kCrashSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                              SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

// Read by the crash handlers and the terminate handler, which are given no object.
std::atomic<TerminalRestorer> gRestorer{nullptr};
std::array<struct sigaction, kCrashSignals.size()> gPreviousCrash;
std::terminate_handler gPreviousTerminate = nullptr;

void onCrashSignal(int signal) {
  restoreTerminal();
  // SA_RESETHAND has put the default action back and SA_NODEFER lets it act now.
  raise(signal);
}

void onTerminate() {
  restoreTerminal();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

}  // namespace

void setTerminalRestorer(TerminalRestorer restorer) { gRestorer.store(restorer); }

void restoreTerminal() {
  if (const TerminalRestorer restorer = gRestorer.load()) restorer();
}

TerminalGuard::TerminalGuard() {
  gPreviousTerminate = std::set_terminate(onTerminate);
  struct sigaction action {};
  action.sa_handler = onCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &action, &gPreviousCrash[i]);
  }
}

TerminalGuard::~TerminalGuard() {
  restoreTerminal();
  for (size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &gPreviousCrash[i], nullptr);
  }
  std::set_terminate(gPreviousTerminate);
}

}  // namespace platform
