// SPDX-License-Identifier: GPL-3.0-or-later
// The data-folder lock: flock on a descriptor of the folder, kept for the whole run.
#include "platform/system/data_folder_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace platform {
namespace {

// An empty folder name means the current directory, here and in the functions below. When realpath
// fails, as for a missing folder, the name comes back as given, so a failure message can still
// show it.
std::string absoluteFolder(const std::string& folder) {
  char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string path(resolved);
  ::free(resolved);
  return path;
}

// Reads to the end of the stream without asking for a size, because files under /proc report a
// size of zero. A file that cannot be opened gives an empty string.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The NUL-separated command line as one line: the program without its folder, then
// its arguments, cut to a length that keeps the refusal on one line.
std::string shownCommandLine(const std::string& cmdline) {
  constexpr size_t kMostShown = 60;
  std::string shown;
  std::istringstream words(cmdline);
  std::string word;
  while (std::getline(words, word, '\0')) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
    if (shown.empty()) word.erase(0, word.find_last_of('/') + 1);
    if (!shown.empty()) shown += ' ';
    shown += word;
  }
  for (char& c : shown) {
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from counting as negative and turning
    // into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (shown.size() > kMostShown) shown = shown.substr(0, kMostShown - 2) + "..";
  return shown;
}

}  // namespace

int lockHolderIn(const std::string& procLocks, unsigned long device, unsigned long inode) {
  char wanted[64];
  // The kernel prints the device numbers in hex and the inode in decimal: device 0xfe, 0 and inode
  // 77 give "fe:00:77". The whole field is compared, so inode 770 does not match.
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(device), minor(device), inode);
  std::istringstream lines(procLocks);
  std::string line;
  while (std::getline(lines, line)) {
    // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10953041 0 EOF"; blocked waiters start "->".
    std::istringstream fields(line);
    std::string number, kind, advisory, access, pid, file;
    if (!(fields >> number >> kind >> advisory >> access >> pid >> file)) continue;
    // In a waiter's line "->" lands in `kind`, so this test drops it too.
    if (kind != "FLOCK" || file != wanted) continue;
    return std::atoi(pid.c_str());
  }
  return 0;
}

std::string describeDataFolderLockHolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return "";
  const int pid = lockHolderIn(readWhole("/proc/locks"), st.st_dev, st.st_ino);
  if (pid <= 0) return "";
  const std::string command =
      shownCommandLine(readWhole("/proc/" + std::to_string(pid) + "/cmdline"));
  return (command.empty() ? "process " : command + " (process ") + std::to_string(pid) +
         (command.empty() ? "" : ")");
}

DataFolderLock::~DataFolderLock() { release(); }

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  // Without this test, assigning a lock to itself would close its descriptor and lose the hold.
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
  // Each call opens the folder anew, so two locks in one process conflict. O_CLOEXEC keeps an
  // exec'ed program from inheriting the descriptor and prolonging the hold.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errno};
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved first, since close() may change errno.
    const int code = errno;
    ::close(fd);
    return {code};
  }
  // The old hold goes only once the new one is taken, so a failed call leaves `*lock` unchanged;
  // asking again for the folder it already holds gives EWOULDBLOCK.
  lock->release();
  lock->fd_ = fd;
  return {};
}

std::string describeDataFolderLockFailure(const std::string& folder, IoStatus status) {
  const std::string shown = absoluteFolder(folder);
  if (status.code == EWOULDBLOCK) {
    // Looked up after the refusal, so the holder may have gone by now.
    const std::string holder = describeDataFolderLockHolder(folder);
    return "data folder " + shown + " is in use by " +
           (holder.empty() ? "another program" : holder);
  }
  return "cannot lock the data folder " + shown + ": " + std::strerror(status.code);
}

}  // namespace platform
