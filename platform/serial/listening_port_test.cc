// SPDX-License-Identifier: GPL-3.0-or-later
// The listening end of a line, with the console's own serial device as the sender.
#include "platform/serial/listening_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "platform/serial/real_serial_device.h"

namespace platform {
namespace {

constexpr LineSettings kLine{4800, 8, Parity::kOdd, 2};
using Bytes = std::vector<uint8_t>;

// What arrives within a second, up to `count` bytes.
Bytes receive(ListeningPort& port, size_t count) {
  Bytes got;
  while (got.size() < count) {
    pollfd p{port.fd(), POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    uint8_t buffer[64];
    const ReadResult r = port.read(buffer);
    EXPECT_EQ(r.error, "");
    if (!r.error.empty()) break;
    got.insert(got.end(), buffer, buffer + r.count);
  }
  return got;
}

TEST(ListeningPort, PseudoTerminalTakesFramesAcrossReopensOfTheSender) {
  // Given a sender that opens, writes, closes and opens again, should get every byte.
  std::string error;
  auto port = ListeningPort::openPseudoTerminal(kLine, error);
  ASSERT_TRUE(port) << error;
  EXPECT_TRUE(port->path().starts_with("/dev/pts/")) << port->path();

  RealSerialDevice sender;
  const Bytes frame{0xBF, 0x00, 0x0A, 0x00, 0xB1, 0x08, 0x00, 0x80};  // 0x0A stays 0x0A
  ASSERT_TRUE(sender.open(port->path(), kLine).ok());
  ASSERT_TRUE(sender.write(frame).ok());
  EXPECT_EQ(receive(*port, 8), frame);
  sender.close();
  uint8_t buffer[8];
  EXPECT_EQ(port->read(buffer).error, "") << "a closed sender is no failure";
  const SerialStatus reopened = sender.open(port->path(), kLine);
  ASSERT_TRUE(reopened.ok()) << reopened.error;
  ASSERT_TRUE(sender.write(frame).ok());
  EXPECT_EQ(receive(*port, 8), frame);
}

TEST(ListeningPort, PseudoTerminalIsSetUpLikeTheReceiversPort) {
  std::string error;
  auto port = ListeningPort::openPseudoTerminal(kLine, error);
  ASSERT_TRUE(port) << error;
  const int slave = ::open(port->path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  ::close(slave);
  // Raw, 4800 bit/s, 8 bits, 2 stop bits; a pseudo-terminal keeps no parity.
  EXPECT_TRUE(lineHolds(kLine, t));
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_TRUE(t.c_cflag & CREAD);
}

TEST(ListeningPort, DeviceReadsWhatTheFarEndSends) {
  // Given another pseudo-terminal's slave as the device, should read what its master sends.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string error;
  auto port = ListeningPort::openDevice(ptsname(master), kLine, error);
  ASSERT_TRUE(port) << error;
  const Bytes frame{0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64};
  ASSERT_EQ(::write(master, frame.data(), frame.size()), 8);
  EXPECT_EQ(receive(*port, 8), frame);
  ::close(master);
}

TEST(ListeningPort, DeviceThatCannotBeUsed) {
  struct Case {
    const char* path;
    const char* error;
  };
  for (const Case& c : {Case{"/nonexistent/ttyUSB9", "No such file or directory"},
                        Case{"/dev/null", "not a serial device"}}) {
    std::string error;
    EXPECT_EQ(ListeningPort::openDevice(c.path, kLine, error), nullptr);
    EXPECT_EQ(error, c.error) << c.path;
  }
}

}  // namespace
}  // namespace platform
