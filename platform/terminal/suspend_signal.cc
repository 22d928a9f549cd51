// SPDX-License-Identifier: GPL-3.0-or-later
// The self-pipe behind SIGTSTP, and the stop the signal asks for.
#include "platform/terminal/suspend_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Written only while the handler is installed; read by the handler.
volatile sig_atomic_t gWriteFd = -1;
struct sigaction gPrevious;
bool gInstalled = false;

void onSuspendSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already says "stop"; the byte may be dropped.
  [[maybe_unused]] const ssize_t n = write(gWriteFd, &byte, 1);
  errno = savedErrno;
}

struct sigaction handlerAction() {
  struct sigaction action {};
  action.sa_handler = onSuspendSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked poll() returns at once
  return action;
}

}  // namespace

std::unique_ptr<SuspendSignal> SuspendSignal::install() {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  for (const int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  gWriteFd = fds[1];
  struct sigaction current {};
  // An ignored SIGTSTP (a shell without job control) stays ignored.
  gInstalled = sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN;
  if (gInstalled) {
    const struct sigaction action = handlerAction();
    gInstalled = sigaction(SIGTSTP, &action, &gPrevious) == 0;
  }
  return std::unique_ptr<SuspendSignal>(new SuspendSignal(fds[0], fds[1]));
}

SuspendSignal::~SuspendSignal() {
  if (gInstalled) sigaction(SIGTSTP, &gPrevious, nullptr);
  gInstalled = false;
  gWriteFd = -1;
  close(readFd_);
  close(writeFd_);
}

void SuspendSignal::drain() {
  char buffer[16];
  while (::read(readFd_, buffer, sizeof buffer) > 0) {
  }
}

void SuspendSignal::stopProcess() {
  if (!gInstalled) return;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  const struct sigaction action = handlerAction();
  sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace platform
