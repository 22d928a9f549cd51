// SPDX-License-Identifier: GPL-3.0-or-later
// The termios line settings, and the real device on a pseudo-terminal.
#include "platform/serial/real_serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

const LineSettings k4800Odd2{4800, 8, Parity::kOdd, 2};

// Given the receiver's line, the settings handed to tcsetattr should be 4800 8O2, raw,
// with no flow control of any kind.
TEST(MakeTermios, ReceiverLine) {
  termios t{};
  t.c_iflag = IXON | IXOFF | ICRNL;
  t.c_oflag = OPOST;
  t.c_lflag = ICANON | ECHO | ISIG;
  t.c_cflag = CRTSCTS | CS7;
  ASSERT_TRUE(makeTermios(k4800Odd2, t));
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_TRUE(t.c_cflag & PARENB);
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800});
  EXPECT_EQ(cfgetispeed(&t), speed_t{B4800});
}

TEST(MakeTermios, OtherParitiesAndRefusals) {
  struct Case {
    LineSettings settings;
    bool accepted;
    tcflag_t parity;  // PARENB|PARODD bits expected when accepted
  } cases[] = {
      {{9600, 8, Parity::kNone, 1}, true, 0}, {{9600, 7, Parity::kEven, 1}, true, PARENB},
      {{4801, 8, Parity::kOdd, 2}, false, 0}, {{4800, 9, Parity::kOdd, 2}, false, 0},
      {{4800, 8, Parity::kOdd, 3}, false, 0},
  };
  for (const Case& c : cases) {
    termios t{};
    EXPECT_EQ(makeTermios(c.settings, t), c.accepted) << c.settings.bitsPerSecond;
    if (c.accepted) {
      EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parity);
    }
  }
}

// A termios as the receiver's line leaves it, changed in one way per case.
TEST(LineHolds, WhatTheReceiverLineNeeds) {
  termios good{};
  ASSERT_TRUE(makeTermios(k4800Odd2, good));
  struct Case {
    const char* what;
    void (*change)(termios&);
    bool holds;
  } cases[] = {
      {"as set", [](termios&) {}, true},
      {"parity dropped, as by a pseudo-terminal", [](termios& t) { t.c_cflag &= ~PARENB; }, true},
      {"receiver on, as by a pseudo-terminal", [](termios& t) { t.c_cflag |= CREAD; }, true},
      {"even parity", [](termios& t) { t.c_cflag &= ~PARODD; }, false},
      {"other speed", [](termios& t) { cfsetospeed(&t, B9600); }, false},
      {"seven data bits", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; }, false},
      {"one stop bit", [](termios& t) { t.c_cflag &= ~CSTOPB; }, false},
      {"modem lines watched", [](termios& t) { t.c_cflag &= ~CLOCAL; }, false},
      {"hardware flow control", [](termios& t) { t.c_cflag |= CRTSCTS; }, false},
      {"XON/XOFF", [](termios& t) { t.c_iflag |= IXON; }, false},
      {"output processed", [](termios& t) { t.c_oflag |= OPOST; }, false},
      {"echo", [](termios& t) { t.c_lflag |= ECHO; }, false},
      {"canonical", [](termios& t) { t.c_lflag |= ICANON; }, false},
  };
  for (const Case& c : cases) {
    termios t = good;
    c.change(t);
    EXPECT_EQ(lineHolds(k4800Odd2, t), c.holds) << c.what;
  }
  termios none = good;
  none.c_cflag &= ~(PARENB | PARODD);
  EXPECT_TRUE(lineHolds({4800, 8, Parity::kNone, 2}, none));
  none.c_cflag |= PARENB;
  EXPECT_FALSE(lineHolds({4800, 8, Parity::kNone, 2}, none));
}

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
  }
  void TearDown() override { close(master_); }
  int master_ = -1;
  std::string slave_;
};

TEST_F(PseudoTerminal, WritesReachTheOtherEndWithTheLineSet) {
  RealSerialDevice device;
  ASSERT_TRUE(device.open(slave_, k4800Odd2).ok());
  const std::vector<uint8_t> frame{0xBF, 0x00, 0x0A, 0x0D, 0xB1, 0x08, 0x00, 0x80};
  ASSERT_TRUE(device.write(frame).ok());
  std::vector<uint8_t> got;
  uint8_t buffer[16];
  pollfd p{master_, POLLIN, 0};
  while (got.size() < frame.size() && poll(&p, 1, 1000) == 1) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  EXPECT_EQ(got, frame);  // raw: no CR/LF translation

  termios t{};
  ASSERT_EQ(tcgetattr(master_, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800});
  EXPECT_FALSE(t.c_iflag & IXON);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
}

// Given a pseudo-terminal kept open elsewhere (as the receiver's end keeps it), which
// drops the parity and then refuses it, a second open and a re-set of the line should
// both succeed.
TEST_F(PseudoTerminal, OpensAgainAndTakesTheLineAgain) {
  const int keeper = open(slave_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(keeper, 0);
  RealSerialDevice device;
  ASSERT_TRUE(device.open(slave_, k4800Odd2).ok());
  device.close();
  const SerialStatus reopened = device.open(slave_, k4800Odd2);
  EXPECT_TRUE(reopened.ok()) << reopened.error;
  const SerialStatus again = device.configure(k4800Odd2);
  EXPECT_TRUE(again.ok()) << again.error;
  EXPECT_TRUE(device.isOpen());
  EXPECT_FALSE(device.configure({9600, 8, Parity::kOdd, 3}).ok());
  EXPECT_TRUE(device.isOpen());
  close(keeper);
}

// Given a far end that never reads, a write should take what fits and return at once,
// then take nothing until the far end reads.
TEST_F(PseudoTerminal, WriteIntoAFullLineTakesWhatFitsAndReturns) {
  RealSerialDevice device;
  ASSERT_TRUE(device.open(slave_, k4800Odd2).ok());
  const std::vector<uint8_t> flood(1 << 20, 0x55);
  const WriteResult first = device.write(flood);
  EXPECT_TRUE(first.ok()) << first.error;
  EXPECT_GT(first.written, 0u);
  EXPECT_LT(first.written, flood.size());
  // The kernel may pass bytes on towards the master once more and so make a little
  // room: keep writing frames until the line takes none.
  const std::vector<uint8_t> frame(8, 0xAA);
  size_t written = first.written;
  bool stalled = false;
  for (int i = 0; i < 10'000 && !stalled; ++i) {
    const WriteResult more = device.write(frame);
    ASSERT_TRUE(more.ok()) << more.error;
    written += more.written;
    stalled = more.written == 0;
  }
  EXPECT_TRUE(stalled);
  EXPECT_TRUE(device.isOpen());

  uint8_t buffer[4096];
  for (size_t drained = 0; drained < written;) {
    pollfd p{master_, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    const ssize_t n = read(master_, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    drained += static_cast<size_t>(n);
  }
  EXPECT_EQ(device.write(frame).written, frame.size());
}

TEST(RealSerialDevice, OpenFailuresNameTheReason) {
  RealSerialDevice device;
  EXPECT_EQ(device.open("/nonexistent/ttyS9", k4800Odd2).error, "No such file or directory");
  EXPECT_EQ(device.open("/dev/null", k4800Odd2).error, "Inappropriate ioctl for device");
  EXPECT_FALSE(device.isOpen());
  EXPECT_FALSE(device.write(std::vector<uint8_t>{1}).ok());
  EXPECT_EQ(device.outputQueueBytes(), 0);
}

}  // namespace
}  // namespace platform
