// SPDX-License-Identifier: GPL-3.0-or-later
// The state folder's files: read whole, replaced by a rename.
#include "platform/system/state_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// Makes every missing folder of `path` (absolute), each with mode 0700.
IoStatus makeFolders(const std::string& path) {
  // Starts at 1 to skip the leading slash. "/home/u/x" makes "/home", "/home/u" and then, when no
  // slash is left, the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // A folder that is already there is the normal case, hence EEXIST is passed over.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return {errno};
    if (slash == std::string::npos) return {};
  }
}

IoStatus writeAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it becomes EIO; retrying it could loop forever.
    if (n <= 0) return {n < 0 ? errno : EIO};
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

std::string StateFolder(const std::string& program) {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty value is ignored and the search goes on to HOME.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/" + program;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/" + program;
  return "";
}

IoStatus ReadStateFile(const std::string& path, size_t maxBytes, std::string* text) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open. O_NOFOLLOW makes a link at
  // the last name fail with ELOOP, reported below as EINVAL.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {errno == ELOOP ? EINVAL : errno};
  struct stat info {};
  IoStatus status;
  if (::fstat(fd, &info) != 0) {
    status = {errno};
  } else if (!S_ISREG(info.st_mode)) {
    status = {EINVAL};
  } else if (static_cast<size_t>(info.st_size) > maxBytes) {
    status = {EFBIG};
  } else {
    // The extra byte reveals a file that grew past the limit after fstat(): getting maxBytes + 1
    // bytes means EFBIG.
    std::vector<char> buffer(maxBytes + 1);
    size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = {errno};
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (status.ok() && got > maxBytes) status = {EFBIG};
    // `*text` is assigned only here, so any failure leaves it as it was.
    if (status.ok()) text->assign(buffer.data(), got);
  }
  ::close(fd);
  return status;
}

IoStatus WriteStateFile(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  // Refuses a path without a folder part and one directly under the root.
  if (slash == std::string::npos || slash == 0) return {EINVAL};
  if (const IoStatus s = makeFolders(path.substr(0, slash)); !s.ok()) return s;
  const std::string fresh = path + kReplacementSuffix;
  ::unlink(fresh.c_str());
  // O_EXCL insists on a new file, which is why a leftover of that name is unlinked first.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {errno};
  IoStatus status = writeAll(fd, text);
  // A close error counts only if the writing succeeded, so the first error is the one returned.
  if (::close(fd) != 0 && status.ok()) status = {errno};
  // Only a completely written file is renamed over the old one; after any failure the old file
  // stays and the new one is removed.
  if (status.ok() && ::rename(fresh.c_str(), path.c_str()) != 0) status = {errno};
  if (!status.ok()) ::unlink(fresh.c_str());
  return status;
}

}  // namespace platform
