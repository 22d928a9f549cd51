// SPDX-License-Identifier: GPL-3.0-or-later
// The self-pipe behind the termination signals.
#include "platform/terminal/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

// Every signal whose default action ends the process without a core dump, and
// SIGXCPU and SIGXFSZ, which a process that saves and leaves answers best. SIGPIPE
// is not among them: it is ignored while the handlers are in place.
std::vector<int> signalsToCatch() {
  std::vector<int> signals = {SIGTERM, SIGHUP,    SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGSTKFLT, SIGPWR, SIGIO,   SIGXCPU, SIGXFSZ};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

// Written only while handlers are installed; read by the handler.
volatile sig_atomic_t gWriteFd = -1;
// Set by the handler, cleared by takePending(): a look at it costs no system call.
volatile sig_atomic_t gSignalled = 0;

// The actions the handlers replaced: signal dispositions belong to the process.
struct Installed {
  int signal;
  struct sigaction previous;
};
std::vector<Installed> gInstalled;
struct sigaction gPreviousPipe;

void onTerminationSignal(int) {
  const int savedErrno = errno;
  gSignalled = 1;
  const char byte = 1;
  // A full pipe already says "terminate"; the byte may be dropped.
  [[maybe_unused]] const ssize_t n = write(gWriteFd, &byte, 1);
  errno = savedErrno;
}

bool makePipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
  return true;
}

sigset_t setOf(const std::vector<int>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

// Installs `action` for `signal` unless the caller chose to ignore it (nohup): one
// system call for each signal, and a second only to put an ignored one back. The
// caller blocks the signal meanwhile, so none arrives at the handler in between.
void installUnlessIgnored(int signal, const struct sigaction& action) {
  Installed entry{signal, {}};
  if (sigaction(signal, &action, &entry.previous) != 0) return;
  if (entry.previous.sa_handler == SIG_IGN) {
    sigaction(signal, &entry.previous, nullptr);
    return;
  }
  gInstalled.push_back(entry);
}

}  // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::install() {
  int fds[2];
  if (!makePipe(fds)) return nullptr;
  gWriteFd = fds[1];
  gSignalled = 0;
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: interrupted reads and polls return
  gInstalled.clear();
  const std::vector<int> signals = signalsToCatch();
  const sigset_t caught = setOf(signals);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &caught, &before);
  for (const int signal : signals) installUnlessIgnored(signal, action);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // A write to a pipe or socket whose reader has gone fails with EPIPE where it
  // happens, and the serial line rides that out; it never ends the session.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &gPreviousPipe);
  return std::unique_ptr<TerminationSignals>(new TerminationSignals(fds[0], fds[1]));
}

TerminationSignals::~TerminationSignals() {
  for (const Installed& entry : gInstalled) sigaction(entry.signal, &entry.previous, nullptr);
  gInstalled.clear();
  sigaction(SIGPIPE, &gPreviousPipe, nullptr);
  gWriteFd = -1;
  close(readFd_);
  close(writeFd_);
}

bool TerminationSignals::takePending() {
  if (gSignalled == 0) return false;
  gSignalled = 0;
  drain();
  return true;
}

void TerminationSignals::drain() {
  char buffer[16];
  while (::read(readFd_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform
