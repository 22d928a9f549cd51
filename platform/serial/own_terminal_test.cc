// SPDX-License-Identifier: GPL-3.0-or-later
// The own-terminal test on pseudo-terminals: as standard output, as the controlling
// terminal of a child in a session of its own, and as anybody else's line.
#include "platform/serial/own_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/serial/real_serial_device.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
  }
  ~Pty() { close(master_); }
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

// Puts `path` on standard output for the life of the object.
class OnStandardOutput {
 public:
  explicit OnStandardOutput(const std::string& path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~OnStandardOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

TEST(OwnTerminal, OtherPathsAreNot) {
  Pty other;
  ASSERT_FALSE(other.slave().empty());
  TempDir dir;
  dir.write("plain", {1, 2});
  for (const std::string& path :
       {other.slave(), std::string("/dev/null"), dir.file("plain"), dir.file("absent")}) {
    EXPECT_FALSE(isOwnTerminal(path)) << path;
  }
}

// Given a terminal on standard output, its path and a link to it should count, and
// the serial device should refuse to open it.
TEST(OwnTerminal, TerminalOnStandardOutput) {
  Pty console;
  Pty other;
  TempDir dir;
  std::filesystem::create_symlink(console.slave(), dir.file("link"));
  bool direct = false;
  bool linked = false;
  bool otherCounts = true;
  SerialStatus opened;
  {
    OnStandardOutput redirect(console.slave());
    direct = isOwnTerminal(console.slave());
    linked = isOwnTerminal(dir.file("link"));
    otherCounts = isOwnTerminal(other.slave());
    RealSerialDevice device;
    opened = device.open(console.slave(), {4800, 8, Parity::kOdd, 2});
  }
  EXPECT_TRUE(direct);
  EXPECT_TRUE(linked);
  EXPECT_FALSE(otherCounts);
  EXPECT_EQ(opened.error, kOwnTerminal);
}

// Given a child that leads a new session and takes a pseudo-terminal as its
// controlling terminal (its standard streams elsewhere), that terminal and /dev/tty
// should count, another terminal not.
TEST(OwnTerminal, ControllingTerminal) {
  Pty controlling;
  Pty other;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(10);
    // Opened without O_NOCTTY by a session leader: it becomes the controlling terminal.
    if (open(controlling.slave().c_str(), O_RDWR) < 0) _exit(11);
    int failed = 0;
    if (!isOwnTerminal(controlling.slave())) failed |= 1;
    if (!isOwnTerminal("/dev/tty")) failed |= 2;
    if (isOwnTerminal(other.slave())) failed |= 4;
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: terminal, 2: /dev/tty, 4: other, 10+: set-up";
}

}  // namespace
}  // namespace platform
