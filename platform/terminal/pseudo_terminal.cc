// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-terminal pair behind off-screen runs of the terminal code.
#include "platform/terminal/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace platform {
namespace {

// An application program command string: ncurses never sends one.
constexpr std::string_view kEndMark = "\033_end-of-output\033\\";

// A write may take only part of the bytes, so the loop drops what was accepted and sends the rest.
// An interrupted call is retried; other failures end it silently.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void setSize(int fd, int width, int height) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(width);
  size.ws_row = static_cast<unsigned short>(height);
  ioctl(fd, TIOCSWINSZ, &size);
}

}  // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::open(int width, int height) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return nullptr;
  const char* name = (grantpt(master) == 0 && unlockpt(master) == 0) ? ptsname(master) : nullptr;
  // O_NOCTTY keeps the pair from becoming the process's controlling terminal, so hanging it up or
  // resizing it does not signal the caller.
  const int slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) {
    close(master);
    return nullptr;
  }
  setSize(master, width, height);
  // Each stream gets its own duplicate because fclose() closes the descriptor beneath it, while
  // slave_ must stay open for takeOutput() to write its mark.
  FILE* in = fdopen(dup(slave), "r");
  FILE* out = fdopen(dup(slave), "w");
  return std::unique_ptr<PseudoTerminal>(new PseudoTerminal(master, slave, in, out));
}

PseudoTerminal::~PseudoTerminal() {
  fclose(in_);
  fclose(out_);
  close(slave_);
  if (master_ >= 0) close(master_);
}

void PseudoTerminal::type(std::string_view bytes) { writeAll(master_, bytes); }

// The mark is queued behind everything already written to the slave, so reading up to it yields
// exactly that output: 100 bytes arrive as 117 and are cut back to 100. A timeout or failed read
// returns an empty string, dropping what was gathered.
std::string PseudoTerminal::takeOutput(int timeoutMs) {
  writeAll(slave_, kEndMark);
  std::string output;
  // The mark may be split between reads, so the accumulated tail is compared, not the latest
  // chunk.
  while (output.size() < kEndMark.size() ||
         output.compare(output.size() - kEndMark.size(), kEndMark.size(), kEndMark) != 0) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return {};
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return {};
    output.append(buffer, static_cast<size_t>(n));
  }
  output.resize(output.size() - kEndMark.size());
  return output;
}

std::string PseudoTerminal::takeOutputOf(const std::function<void()>& write) {
  std::atomic<bool> done{false};
  // Output larger than the kernel's terminal buffer would block its writer until the master is
  // read, hence the second thread.
  std::thread writer([&] {
    write();
    done = true;
  });
  std::string output;
  while (!done) {
    pollfd fd{master_, POLLIN, 0};
    // The 1 ms limit lets the loop notice `done` when no more output comes.
    if (poll(&fd, 1, 1) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output.append(buffer, static_cast<size_t>(n));
  }
  writer.join();
  return output + takeOutput();
}

void PseudoTerminal::resize(int width, int height) { setSize(master_, width, height); }

void PseudoTerminal::hangUp() {
  close(master_);
  // Tells the destructor that the master is already closed.
  master_ = -1;
}

}  // namespace platform
