// SPDX-License-Identifier: GPL-3.0-or-later
// The self-pipe behind SIGWINCH and SIGTSTP, and the stop SIGTSTP asks for.
#include "platform/terminal/screen_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

constexpr std::array<int, 2> kSignals = {SIGWINCH, SIGTSTP};

// Written only while the handlers are installed; read by the handler.
volatile sig_atomic_t gWriteFd = -1;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopped = 0;
// The actions the handlers replaced: signal dispositions belong to the process.
std::array<struct sigaction, 2> gPrevious;
std::array<bool, 2> gInstalled{};

void onScreenSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) gResized = 1;
  if (signal == SIGTSTP) gStopped = 1;
  const char byte = 1;
  // A full pipe already wakes the loop; the byte may be dropped.
  [[maybe_unused]] const ssize_t n = write(gWriteFd, &byte, 1);
  errno = savedErrno;
}

struct sigaction handlerAction() {
  struct sigaction action {};
  action.sa_handler = onScreenSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked poll() returns at once
  return action;
}

bool take(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

std::unique_ptr<ScreenSignals> ScreenSignals::install() {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  for (const int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gWriteFd = fds[1];
  gResized = 0;
  gStopped = 0;
  const struct sigaction action = handlerAction();
  for (size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction current {};
    gInstalled[i] = sigaction(kSignals[i], nullptr, &current) == 0 &&
                    current.sa_handler != SIG_IGN &&
                    sigaction(kSignals[i], &action, &gPrevious[i]) == 0;
  }
  return std::unique_ptr<ScreenSignals>(new ScreenSignals(fds[0], fds[1]));
}

ScreenSignals::~ScreenSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (gInstalled[i]) sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
  gWriteFd = -1;
  close(readFd_);
  close(writeFd_);
}

void ScreenSignals::drain() {
  char buffer[16];
  while (::read(readFd_, buffer, sizeof buffer) > 0) {
  }
}

bool ScreenSignals::takeResize() { return take(gResized); }
bool ScreenSignals::takeStop() { return take(gStopped); }

void ScreenSignals::stopProcess() {
  if (!gInstalled[1]) return;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  const struct sigaction action = handlerAction();
  sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace platform
