// SPDX-License-Identifier: GPL-3.0-or-later
// Compares device numbers: the path's, the standard streams' and the controlling
// terminal's (which Linux gives through TIOCGDEV on /dev/tty).
#include "platform/serial/own_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

const dev_t kControllingTerminal = makedev(5, 0);  // /dev/tty

bool onStandardStream(dev_t device) {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat s {};
    if (isatty(fd) && fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == device) return true;
  }
  return false;
}

bool isControllingTerminal(dev_t device) {
  const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // no controlling terminal
  unsigned int encoded = 0;
  const bool known = ioctl(fd, TIOCGDEV, &encoded) == 0;
  ::close(fd);
  if (device == kControllingTerminal) return true;
  // The kernel's encoding: minor bits 0-7 and 20-31, major bits 8-19.
  const unsigned int major = (encoded >> 8) & 0xFFF;
  const unsigned int minor = (encoded & 0xFF) | ((encoded >> 12) & 0xFFF00);
  return known && makedev(major, minor) == device;
}

}  // namespace

bool isOwnTerminal(const std::string& path) {
  struct stat target {};
  if (stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return false;
  return onStandardStream(target.st_rdev) || isControllingTerminal(target.st_rdev);
}

}  // namespace platform
