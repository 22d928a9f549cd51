// The self-pipe behind the termination signals.
#include "platform/terminal/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// Written only while handlers are installed; read by the handler.
volatile sig_atomic_t gWriteFd = -1;
std::array<struct sigaction, kSignals.size()> gPrevious;

void onTerminationSignal(int) {
  const int savedErrno = errno;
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

}  // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::install() {
  int fds[2];
  if (!makePipe(fds)) return nullptr;
  gWriteFd = fds[1];
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: interrupted reads and polls return
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
  return std::unique_ptr<TerminationSignals>(new TerminationSignals(fds[0], fds[1]));
}

TerminationSignals::~TerminationSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  gWriteFd = -1;
  close(readFd_);
  close(writeFd_);
}

bool TerminationSignals::takePending() {
  bool pending = false;
  char buffer[16];
  while (::read(readFd_, buffer, sizeof buffer) > 0) pending = true;
  return pending;
}

}  // namespace platform
