// SPDX-License-Identifier: GPL-3.0-or-later
// Data files in a real folder: case-insensitive names, POSIX file access and the
// write-beside-then-rename replacement.
#include "platform/system/data_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/system/io_failure.h"

namespace platform {
namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

// The DOS read-only attribute: a file nobody may write. Checked by hand because the
// program may run as root, for whom open() ignores the permission bits.
bool readOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

IoStatus refuseReadOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && readOnly(st)) return {EACCES};
  return {};
}

std::string parentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new or renamed name must reach the disk too, not only the file's contents.
IoStatus syncFolderOf(const std::string& path) {
  const int dirFd = ::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return {errno};
  const int synced = ::fsync(dirFd);
  const int error = errno;
  ::close(dirFd);
  return synced == 0 ? IoStatus{} : IoStatus{error};
}

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    while (*got < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + *got, out.size() - *got, offset + *got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return {errno};
      }
      if (n == 0) break;
      *got += static_cast<size_t>(n);
    }
    return {};
  }

  IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) override {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return {errno};
      }
      if (n == 0) return {kShortWrite};
      done += static_cast<size_t>(n);
    }
    return {};
  }

  IoStatus size(int64_t* bytes) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return {errno};
    *bytes = st.st_size;
    return {};
  }

  IoStatus sync() override { return ::fsync(fd_) == 0 ? IoStatus{} : IoStatus{errno}; }

  IoStatus close() override {
    if (fd_ < 0) return {EBADF};
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? IoStatus{} : IoStatus{errno};
  }

 private:
  int fd_;
};

// The new contents are written to NAME.new beside the file they replace and renamed
// over it at commit().
class PosixReplacingFile : public ReplacingFile {
 public:
  PosixReplacingFile(int fd, std::string tempPath, std::string finalPath)
      : file_(fd), tempPath_(std::move(tempPath)), finalPath_(std::move(finalPath)) {}
  ~PosixReplacingFile() override {
    if (!committed_) {
      (void)file_.close();
      ::unlink(tempPath_.c_str());
    }
  }

  IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) override {
    return file_.readAt(offset, out, got);
  }
  IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) override {
    return file_.writeAt(offset, data);
  }
  IoStatus size(int64_t* bytes) override { return file_.size(bytes); }
  IoStatus sync() override { return file_.sync(); }
  // Closing without commit() abandons the replacement.
  IoStatus close() override { return file_.close(); }

  IoStatus commit() override {
    if (IoStatus s = file_.sync(); !s.ok()) return s;
    if (IoStatus s = file_.close(); !s.ok()) return s;
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) return {errno};
    committed_ = true;
    (void)syncFolderOf(finalPath_);
    return {};
  }

 private:
  PosixFile file_;
  std::string tempPath_;
  std::string finalPath_;
  bool committed_ = false;
};

// Where no file can be put beside the old one, the new contents are kept in memory and
// written over the file itself at commit(), as the DOS program rewrote its files: not
// atomic, but nothing reaches the disk before commit(), so an abandoned replacement
// leaves the old file as it was.
class InPlaceReplacingFile : public ReplacingFile {
 public:
  // `exists`: the file is there to be rewritten; otherwise commit() creates it, refusing
  // any name that appeared meanwhile.
  InPlaceReplacingFile(std::string path, bool exists) : path_(std::move(path)), exists_(exists) {}

  IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    if (closed_) return {EBADF};
    if (offset < 0) return {EINVAL};
    if (static_cast<uint64_t>(offset) >= bytes_.size()) return {};
    *got = std::min(out.size(), bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(out.data(), bytes_.data() + offset, *got);
    return {};
  }
  IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) override {
    if (closed_) return {EBADF};
    if (offset < 0) return {EINVAL};
    const size_t end = static_cast<size_t>(offset) + data.size();
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + offset, data.data(), data.size());
    return {};
  }
  IoStatus size(int64_t* bytes) override {
    if (closed_) return {EBADF};
    *bytes = static_cast<int64_t>(bytes_.size());
    return {};
  }
  IoStatus sync() override { return closed_ ? IoStatus{EBADF} : IoStatus{}; }
  // Closing without commit() abandons the replacement.
  IoStatus close() override {
    if (closed_) return {EBADF};
    closed_ = true;
    return {};
  }

  IoStatus commit() override {
    if (closed_) return {EBADF};
    closed_ = true;
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (exists_ ? 0 : O_CREAT | O_EXCL);
    const int fd = ::open(path_.c_str(), flags, 0666);
    if (fd < 0) return {errno};
    PosixFile file(fd);
    // Writing before truncating keeps the old bytes beyond the new end until the new
    // ones are all there; a file of the same length (Plessey.SYS) is never short.
    if (IoStatus s = file.writeAt(0, bytes_); !s.ok()) return s;
    if (::ftruncate(fd, static_cast<off_t>(bytes_.size())) != 0) return {errno};
    if (IoStatus s = file.sync(); !s.ok()) return s;
    if (IoStatus s = file.close(); !s.ok()) return s;
    if (!exists_) (void)syncFolderOf(path_);
    return {};
  }

 private:
  std::string path_;
  bool exists_;
  std::vector<uint8_t> bytes_;
  bool closed_ = false;
};

// folder + "/" + name, built by appending (a sum of strings trips a false warning of g++ 12).
std::string join(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder).append("/").append(name);
  return path;
}

// Opens without blocking, so that a FIFO or a device at the name cannot hold the program
// up, and takes only a regular file.
IoStatus openPath(const std::string& path, int flags, std::unique_ptr<File>* file) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {kNotRegularFile};
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return {errno};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kNotRegularFile};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *file = std::make_unique<PosixFile>(fd);
  return {};
}

// The file a chain of symbolic links at `path` ends at: `path` itself when it is no
// link; for a dangling link, the name its file would have.
IoStatus followLinks(const std::string& path, std::string* target) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = current;
      return {};
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
    if (n < 0) return {errno};
    if (n == 0) return {ENOENT};
    if (static_cast<size_t>(n) == sizeof link) return {ENAMETOOLONG};
    const std::string next(link, static_cast<size_t>(n));
    current = next.front() == '/' ? next : join(parentFolder(current), next);
  }
  return {ELOOP};
}

// Whether the chain of links at `path` may be written through: every link in it is owned
// by the owner of the file it ends at (for a file still to be made, by us, who would own
// it). Another user's link could otherwise make us truncate or replace any file.
IoStatus checkLinkOwners(const std::string& path) {
  std::string target;
  if (IoStatus s = followLinks(path, &target); !s.ok()) return s;
  if (target == path) return {};
  struct stat end;
  const uid_t owner = ::stat(target.c_str(), &end) == 0 ? end.st_uid : ::geteuid();
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    if (st.st_uid != owner) return {kForeignLink};
    char link[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) == sizeof link) return {ENOENT};
    const std::string next(link, static_cast<size_t>(n));
    current = next.front() == '/' ? next : join(parentFolder(current), next);
  }
  return {ELOOP};
}

// The path of a data file that is to be written, truncated, replaced or deleted, or why
// it may not be: a read-only file, or a link another owner made.
IoStatus writablePath(const std::string& path) {
  if (IoStatus s = refuseReadOnly(path); !s.ok()) return s;
  return checkLinkOwners(path);
}

// A NAME.new left by a run that was killed while replacing NAME: a plain file of ours
// with no other name. Anything else at that name is left alone.
void removeStaleReplacement(const std::string& temp) {
  struct stat st;
  if (::lstat(temp.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1) {
    ::unlink(temp.c_str());
  }
}

// The replacement takes the old file's permission bits (past the umask) and, where
// allowed, its owner and group, so that replacing a file does not change who may use it.
void takeOwnerAndMode(int fd, const struct stat& old) {
  ::fchmod(fd, old.st_mode & 0777);
  struct stat now;
  if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
}

}  // namespace

RealDataDir::RealDataDir(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) folder_.push_back('.');
}

std::string RealDataDir::resolve(const std::string& name) const {
  const std::string exact = join(folder_, name);
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(folder_.c_str());
  if (dir == nullptr) return exact;
  // Several names may differ only in case; the lowest by byte value is taken so that
  // the choice does not depend on the directory's order.
  std::string best;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || entry->d_name < best)) {
      best = entry->d_name;
    }
  }
  ::closedir(dir);
  return best.empty() ? exact : join(folder_, best);
}

IoStatus RealDataDir::openExisting(const std::string& name, std::unique_ptr<File>* file) {
  const std::string path = resolve(name);
  if (IoStatus s = writablePath(path); !s.ok()) return s;
  return openPath(path, O_RDWR, file);
}

IoStatus RealDataDir::openReadOnly(const std::string& name, std::unique_ptr<File>* file) {
  return openPath(resolve(name), O_RDONLY, file);
}

IoStatus RealDataDir::create(const std::string& name, std::unique_ptr<File>* file) {
  const std::string path = resolve(name);
  if (IoStatus s = writablePath(path); !s.ok()) return s;
  return openPath(path, O_RDWR | O_CREAT | O_TRUNC, file);
}

IoStatus RealDataDir::beginReplace(const std::string& name, std::unique_ptr<ReplacingFile>* file) {
  return startReplacing(name, true, file);
}

IoStatus RealDataDir::beginReplaceBeside(const std::string& name,
                                         std::unique_ptr<ReplacingFile>* file) {
  return startReplacing(name, false, file);
}

IoStatus RealDataDir::startReplacing(const std::string& name, bool inPlaceAllowed,
                                     std::unique_ptr<ReplacingFile>* file) {
  const std::string found = resolve(name);
  if (IoStatus s = writablePath(found); !s.ok()) return s;
  // A data file that is a symbolic link stays one: the file it leads to is replaced.
  std::string target;
  if (IoStatus s = followLinks(found, &target); !s.ok()) return s;
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return {EISDIR};
  if (exists && !S_ISREG(old.st_mode)) return {kNotRegularFile};

  std::string temp = target;
  temp.append(kReplacementSuffix);
  removeStaleReplacement(temp);
  // O_EXCL|O_NOFOLLOW: whatever else holds the name (a planted link above all) is
  // neither followed nor touched.
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (exists) takeOwnerAndMode(fd, old);
    *file = std::make_unique<PosixReplacingFile>(fd, temp, target);
    return {};
  }
  // No file can go beside the old one (a read-only folder, a full disk, a name taken by
  // something not ours): the file is rewritten in place instead, where that may be.
  if (!inPlaceAllowed || (!exists && errno != EEXIST)) return {errno};
  *file = std::make_unique<InPlaceReplacingFile>(target, exists);
  return {};
}

IoStatus RealDataDir::remove(const std::string& name) {
  const std::string path = resolve(name);
  if (IoStatus s = writablePath(path); !s.ok()) return s;
  // Through a symbolic link the file it leads to goes and the link stays, so that the
  // file written again later under the name is put where the link leads.
  std::string target;
  if (IoStatus s = followLinks(path, &target); !s.ok()) return s;
  return ::unlink(target.c_str()) == 0 ? IoStatus{} : IoStatus{errno};
}

IoStatus RealDataDir::syncFolder(const std::string& name) {
  std::string target;
  if (IoStatus s = followLinks(resolve(name), &target); !s.ok()) return s;
  return syncFolderOf(target);
}

IoStatus RealDataDir::fileSize(const std::string& name, int64_t* bytes) {
  struct stat st;
  if (::stat(resolve(name).c_str(), &st) != 0) return {errno};
  *bytes = st.st_size;
  return {};
}

std::string RealDataDir::foreignLink(const std::string& name) const {
  const std::string path = resolve(name);
  if (checkLinkOwners(path).code != kForeignLink) return {};
  std::string target;
  (void)followLinks(path, &target);
  return path + " -> " + target;
}

bool RealDataDir::exists(const std::string& name) {
  struct stat st;
  return ::stat(resolve(name).c_str(), &st) == 0;
}

}  // namespace platform
