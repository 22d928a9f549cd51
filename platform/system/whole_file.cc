// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file whole: created afresh, or written beside the old one and renamed.
#include "platform/system/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

IoStatus writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {errno};
    text.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Writes, optionally forces to the disk, and closes `fd`; the first failure counts.
IoStatus finish(int fd, std::string_view text, bool sync) {
  IoStatus status = writeAll(fd, text);
  if (status.ok() && sync && ::fsync(fd) != 0) status = {errno};
  if (::close(fd) != 0 && status.ok()) status = {errno};
  return status;
}

IoStatus createNew(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {errno};
  const IoStatus status = finish(fd, text, false);
  if (!status.ok()) ::unlink(path.c_str());
  return status;
}

IoStatus writeInPlace(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return {errno};
  return finish(fd, text, false);
}

// The folder of `path`, for the rename's entry to reach the disk.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

IoStatus replaceRegular(const std::string& path, std::string_view text, mode_t mode) {
  std::string beside = path + ".XXXXXX";
  std::vector<char> name(beside.begin(), beside.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {errno};
  beside.assign(name.data());
  IoStatus status;
  if (::fchmod(fd, mode & 07777) != 0) status = {errno};
  if (status.ok()) {
    status = finish(fd, text, true);
  } else {
    ::close(fd);
  }
  if (status.ok() && ::rename(beside.c_str(), path.c_str()) != 0) status = {errno};
  if (!status.ok()) {
    ::unlink(beside.c_str());
    return status;
  }
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return status;
}

}  // namespace

IoStatus writeWholeFile(const std::string& path, std::string_view text, ExistingFile existing) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return {errno};
    return createNew(path, text);
  }
  // A device or a FIFO holds nothing that writing could lose.
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return writeInPlace(path, text);
  if (existing == ExistingFile::kRefuse) return {EEXIST};
  if (!S_ISREG(st.st_mode)) return {EISDIR};
  return replaceRegular(path, text, st.st_mode);
}

}  // namespace platform
