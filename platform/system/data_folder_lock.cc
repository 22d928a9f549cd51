// The data-folder lock: flock on a descriptor of the folder, kept for the whole run.
#include "platform/system/data_folder_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

std::string absoluteFolder(const std::string& folder) {
  char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string path(resolved);
  ::free(resolved);
  return path;
}

}  // namespace

DataFolderLock::~DataFolderLock() { release(); }

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void DataFolderLock::release() {
  // Closing the only descriptor of its open file releases the flock.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

IoStatus DataFolderLock::acquire(const std::string& folder, DataFolderLock* lock) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errno};
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int code = errno;
    ::close(fd);
    return {code};
  }
  lock->release();
  lock->fd_ = fd;
  return {};
}

std::string DescribeDataFolderLockFailure(const std::string& folder, IoStatus status) {
  const std::string shown = absoluteFolder(folder);
  if (status.code == EWOULDBLOCK) return "data folder " + shown + " is in use by another program";
  return "cannot lock the data folder " + shown + ": " + std::strerror(status.code);
}

}  // namespace platform
