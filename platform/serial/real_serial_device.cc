// SPDX-License-Identifier: GPL-3.0-or-later
// termios serial device: non-blocking open and writes.
#include "platform/serial/real_serial_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/serial/own_terminal.h"

namespace platform {
namespace {

// Maps line settings to termios flags through two tables, applies them to a descriptor, and hands
// out bytes without waiting. Opening and reconfiguring share one path: build the flags, set them,
// and if the driver refuses, read the line back and accept it when it already holds what is
// needed. The device owns at most one descriptor, with -1 for closed, and stores it only once the
// line is set.
constexpr std::array<std::pair<int, speed_t>, 6> kSpeeds{
    {{1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400}}};

constexpr std::array<std::pair<int, tcflag_t>, 4> kCharSizes{
    {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}}};

// The result points into the table itself, so the table must outlive it. An unlisted key, such as
// 4801 bit/s, gives nullptr.
template <typename Table>
const typename Table::value_type* find(const Table& table, int key) {
  for (const auto& entry : table)
    if (entry.first == key) return &entry;
  return nullptr;
}

std::string errnoText(int e) { return std::generic_category().message(e); }
SerialStatus errnoStatus(int e) { return {errnoText(e), e}; }

// With parity enabled, PARODD must match: set for odd, clear for even. A line that has parity on
// never satisfies kNone.
bool parityHolds(Parity wanted, tcflag_t cflag) {
  if (!(cflag & PARENB)) return true;  // the device keeps no parity
  return wanted != Parity::kNone && ((cflag & PARODD) != 0) == (wanted == Parity::kOdd);
}

SerialStatus applySettings(int fd, const LineSettings& settings) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return errnoStatus(errno);
  // Rejected before tcsetattr, so the line keeps its old settings; the status carries no system
  // error number.
  if (!makeTermios(settings, t)) return {"unsupported line settings"};
  if (tcsetattr(fd, TCSANOW, &t) == 0) return {};
  // A device may refuse a part it cannot keep (a pseudo-terminal that dropped the
  // parity refuses it the next time): what counts is what the line holds now.
  const int e = errno;
  termios now{};
  if (tcgetattr(fd, &now) == 0 && lineHolds(settings, now)) return {};
  // Reports the refusal saved above, since the read-back may have changed errno.
  return errnoStatus(e);
}

}  // namespace

bool makeTermios(const LineSettings& settings, termios& t) {
  const auto* speed = find(kSpeeds, settings.bitsPerSecond);
  const auto* size = find(kCharSizes, settings.dataBits);
  if (!speed || !size || (settings.stopBits != 1 && settings.stopBits != 2)) return false;

  // Must come first: it sets CS8 and clears parity itself, and would undo a CS7 or PARENB set
  // earlier.
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  // The old size bits must go before the new ones are ORed in: on Linux, CS6 on top of a leftover
  // CS7 would read as CS8.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CREAD);
  t.c_cflag |= size->second | CLOCAL;
  if (settings.parity != Parity::kNone) t.c_cflag |= PARENB;
  if (settings.parity == Parity::kOdd) t.c_cflag |= PARODD;
  if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return cfsetispeed(&t, speed->second) == 0 && cfsetospeed(&t, speed->second) == 0;
}

// Compares only what sending depends on. CREAD and the input speed are left out, so a device that
// keeps its receiver on still passes.
bool lineHolds(const LineSettings& settings, const termios& t) {
  const auto* speed = find(kSpeeds, settings.bitsPerSecond);
  const auto* size = find(kCharSizes, settings.dataBits);
  if (!speed || !size) return false;
  return cfgetospeed(&t) == speed->second && (t.c_cflag & CSIZE) == size->second &&
         ((t.c_cflag & CSTOPB) != 0) == (settings.stopBits == 2) &&
         parityHolds(settings.parity, t.c_cflag) && (t.c_cflag & CLOCAL) &&
         !(t.c_cflag & CRTSCTS) && !(t.c_oflag & OPOST) &&
         !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | IXOFF | IXANY));
}

SerialStatus RealSerialDevice::open(const std::string& path, const LineSettings& settings) {
  close();
  // Checked before the open, so the settings of the operator's terminal are never touched.
  if (isOwnTerminal(path)) return {kOwnTerminal};
  // O_NONBLOCK: neither the open nor a later write waits for carrier or a full buffer.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errnoStatus(errno);
  SerialStatus status = applySettings(fd, settings);
  if (!status.ok()) {
    ::close(fd);
    return status;
  }
  // Stored only after the settings took; every earlier return leaves the object closed.
  fd_ = fd;
  return {};
}

SerialStatus RealSerialDevice::configure(const LineSettings& settings) {
  if (fd_ < 0) return errnoStatus(EBADF);
  return applySettings(fd_, settings);
}

void RealSerialDevice::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

WriteResult RealSerialDevice::write(std::span<const uint8_t> bytes) {
  WriteResult result;
  if (fd_ < 0) return {0, errnoText(EBADF), EBADF};
  // Repeats after a partial write. If 5 of 8 bytes are taken, the next call offers the remaining
  // 3; if that gives EAGAIN, the result is 5 written and no error. The caller must keep the rest.
  while (result.written < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + result.written, bytes.size() - result.written);
    if (n > 0) {
      result.written += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN, or nothing taken: the buffer is full and the line stalls.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        const int e = errno;
        // Bytes taken before the failure stay counted in the result.
        result.error = errnoText(e);
        result.code = e;
      }
      break;
    }
  }
  return result;
}

int RealSerialDevice::outputQueueBytes() const {
  int n = 0;
  if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

}  // namespace platform
