// SPDX-License-Identifier: GPL-3.0-or-later
// The state folder's files: read whole, replaced by a rename, and only where no other user
// could have put or changed them.
#include "platform/system/state_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/system/io_failure.h"
#include "platform/system/unique_fd.h"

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

// Ours, and no one else may write it: what another user could have planted or may still
// change is not to be trusted.
bool onlyOurs(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Opens the folder of a state file when it is ours and only we may write it; a folder
// that is a link is taken only when the link is ours (or root's) too.
IoStatus openTrustedFolder(const std::string& folder, UniqueFd* fd) {
  const UniqueFd name(::open(folder.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!name || ::fstat(name.get(), &st) != 0) return {errno};
  if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0) return {kUntrustedFolder};
  UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened || ::fstat(opened.get(), &st) != 0) return {errno};
  if (!onlyOurs(st)) return {kUntrustedFolder};
  *fd = std::move(opened);
  return {};
}

// Splits an absolute file path into its folder and its name.
bool splitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) return false;
  *folder = path.substr(0, slash);
  *name = path.substr(slash + 1);
  return true;
}

IoStatus readWhole(int fd, size_t maxBytes, std::string* text) {
  std::vector<char> buffer(maxBytes + 1);
  size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {errno};
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) return {EFBIG};
  text->assign(buffer.data(), got);
  return {};
}

}  // namespace

std::string stateFolder(const std::string& program) {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/" + program;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/" + program;
  return "";
}

IoStatus readStateFile(const std::string& path, size_t maxBytes, std::string* text) {
  std::string folderPath;
  std::string name;
  if (!splitPath(path, &folderPath, &name)) return {EINVAL};
  UniqueFd folder;
  if (IoStatus s = openTrustedFolder(folderPath, &folder); !s.ok()) return s;
  const UniqueFd fd(
      ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return {errno == ELOOP ? EINVAL : errno};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return {errno};
  if (!S_ISREG(info.st_mode)) return {EINVAL};
  if (!onlyOurs(info)) return {kUntrustedFile};
  if (static_cast<size_t>(info.st_size) > maxBytes) return {EFBIG};
  return readWhole(fd.get(), maxBytes, text);
}

IoStatus writeStateFile(const std::string& path, const std::string& text) {
  std::string folderPath;
  std::string name;
  if (!splitPath(path, &folderPath, &name)) return {EINVAL};
  if (const IoStatus s = makeFolders(folderPath); !s.ok()) return s;
  UniqueFd folder;
  if (IoStatus s = openTrustedFolder(folderPath, &folder); !s.ok()) return s;
  struct stat old;
  // A file another user put there is left as it is, for the operator to see to.
  if (::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      (old.st_uid != ::geteuid() || (S_ISREG(old.st_mode) && !onlyOurs(old)))) {
    return {kUntrustedFile};
  }
  const std::string fresh = name + kReplacementSuffix;
  ::unlinkat(folder.get(), fresh.c_str(), 0);
  const int fd = ::openat(folder.get(), fresh.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {errno};
  IoStatus status = writeAll(fd, text);
  if (::close(fd) != 0 && status.ok()) status = {errno};
  if (status.ok() && ::renameat(folder.get(), fresh.c_str(), folder.get(), name.c_str()) != 0) {
    status = {errno};
  }
  if (!status.ok()) ::unlinkat(folder.get(), fresh.c_str(), 0);
  return status;
}

}  // namespace platform
