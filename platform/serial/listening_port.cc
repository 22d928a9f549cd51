// SPDX-License-Identifier: GPL-3.0-or-later
// Pseudo-terminal and device set-up for the listening end of a serial line.
#include "platform/serial/listening_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/serial/real_serial_device.h"

namespace platform {
namespace {

// Opens a terminal for receiving, either a new pseudo-terminal's master or an existing device, and
// reads it without blocking. Both openers apply the line settings through setUp() before they
// build the port; on failure they close what they opened, set `error` and return nullptr. The port
// then owns its descriptors until it is destroyed.
std::string errnoText(int e) { return std::generic_category().message(e); }

// The sender's settings with the receiver on; bad bytes are dropped, not passed on.
bool setUp(int fd, const LineSettings& settings, std::string& error) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    error = errnoText(errno);
    return false;
  }
  if (!makeTermios(settings, t)) {
    error = "unsupported line settings";
    return false;
  }
  t.c_cflag |= CREAD;
  // IGNPAR drops bytes with parity or framing errors, but parity is checked only with INPCK set;
  // IGNBRK keeps a break from being read as a zero byte.
  t.c_iflag |= INPCK | IGNPAR | IGNBRK;
  if (tcsetattr(fd, TCSANOW, &t) == 0) return true;
  // A pseudo-terminal keeps no parity and may refuse it: what counts is what it holds.
  const int e = errno;
  termios now{};
  if (tcgetattr(fd, &now) == 0 && lineHolds(settings, now)) return true;
  // The error saved from tcsetattr(), since tcgetattr() may have changed errno.
  error = errnoText(e);
  return false;
}

void closeBoth(int a, int b) {
  if (a >= 0) ::close(a);
  if (b >= 0) ::close(b);
}

}  // namespace

std::unique_ptr<ListeningPort> ListeningPort::openPseudoTerminal(const LineSettings& settings,
                                                                 std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master < 0) {
    error = errnoText(errno);
    return nullptr;
  }
  // The slave cannot be opened until it is unlocked, so its name is asked for last.
  const char* name = (grantpt(master) == 0 && unlockpt(master) == 0) ? ptsname(master) : nullptr;
  const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (slave < 0) {
    error = errnoText(errno);
    closeBoth(master, -1);
    return nullptr;
  }
  if (!setUp(slave, settings, error)) {
    closeBoth(master, slave);
    return nullptr;
  }
  // The port keeps the slave open too: on Linux, reading the master fails with EIO once the last
  // slave descriptor is closed, as when a sender leaves.
  return std::unique_ptr<ListeningPort>(new ListeningPort(master, slave, name));
}

std::unique_ptr<ListeningPort> ListeningPort::openDevice(const std::string& path,
                                                         const LineSettings& settings,
                                                         std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errnoText(errno);
    return nullptr;
  }
  if (!isatty(fd)) {
    error = "not a serial device";
    closeBoth(fd, -1);
    return nullptr;
  }
  if (!setUp(fd, settings, error)) {
    closeBoth(fd, -1);
    return nullptr;
  }
  // Drops input that arrived before the settings took hold.
  tcflush(fd, TCIFLUSH);
  return std::unique_ptr<ListeningPort>(new ListeningPort(fd, -1, path));
}

ListeningPort::~ListeningPort() { closeBoth(fd_, slaveKeeper_); }

// Nothing waiting gives an empty result without an error. The buffer must not be empty, as a read
// of zero bytes would pass for the end of input.
ReadResult ListeningPort::read(std::span<uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n > 0) return {static_cast<size_t>(n), ""};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    return {0, n == 0 ? "end of input" : errnoText(errno)};
  }
}

}  // namespace platform
