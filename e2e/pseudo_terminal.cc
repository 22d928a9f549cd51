// SPDX-License-Identifier: GPL-3.0-or-later
// Pseudo-terminal pairs for the serial end-to-end tests.
#include "e2e/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace e2e {

// Opens a master and slave pair, hands out the slave's path for the console to open, and moves
// bytes on the test's side. The object keeps its own slave descriptor open for its whole life, and
// read() drains the master while fill() writes through a separate slave descriptor.
PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  slavePath_ = ptsname(master_);
  slaveKeeper_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
}

PseudoTerminal::~PseudoTerminal() {
  if (slaveKeeper_ >= 0) close(slaveKeeper_);
  if (master_ >= 0) close(master_);
}

std::vector<uint8_t> PseudoTerminal::read(std::chrono::milliseconds limit, size_t atLeast) {
  std::vector<uint8_t> bytes;
  // One deadline covers the whole call, so bytes trickling in do not extend it.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (bytes.size() < atLeast) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    uint8_t buffer[256];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    // A chunk is kept whole, so the result can exceed atLeast: with 16 bytes waiting, asking for 8
    // returns 16.
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

size_t PseudoTerminal::fill() {
  // Non-blocking, so a full buffer ends the write loop instead of hanging the test.
  const int fd = open(slavePath_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  const std::vector<uint8_t> zeros(4096, 0);
  size_t total = 0;
  // The kernel moves bytes on towards the master a little later and so makes room once
  // more: fill until four rounds a while apart find none.
  for (int idleRounds = 0; idleRounds < 4;) {
    size_t round = 0;
    // Smaller chunks follow to use up room that a larger write could not.
    for (const size_t chunk : {size_t{4096}, size_t{256}, size_t{8}, size_t{1}}) {
      ssize_t n = 0;
      while ((n = ::write(fd, zeros.data(), chunk)) > 0) round += static_cast<size_t>(n);
    }
    total += round;
    idleRounds = round == 0 ? idleRounds + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  close(fd);
  return total;
}

termios PseudoTerminal::settings() const {
  termios t{};
  // Asks through the kept descriptor, so it works while the console has the line closed.
  tcgetattr(slaveKeeper_, &t);
  return t;
}

}  // namespace e2e
