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
#include <cstring>
#include <utility>
#include <vector>

#include "platform/system/io_failure.h"
#include "platform/system/link_walk.h"

namespace platform {
namespace {

// A walk and an open that find different files (the name changed in between) are tried
// again this many times before the open is given up.
constexpr int kOpenAttempts = 3;

// The DOS read-only attribute: a file nobody may write. Checked by hand because the
// program may run as root, for whom open() ignores the permission bits.
bool readOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// A new or renamed name in `folder` (any descriptor of it) must reach the disk too, not
// only the file's contents.
IoStatus syncFolderAt(int folder) {
  const int dirFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return {errno};
  const int synced = ::fsync(dirFd);
  const int error = errno;
  ::close(dirFd);
  return synced == 0 ? IoStatus{} : IoStatus{error};
}

// Why the end of a chain of links may not be written, truncated, replaced or deleted: a
// read-only file, or a link another owner made.
IoStatus refuseWriting(const LinkEnd& end) {
  if (end.exists && readOnly(end.status)) return {EACCES};
  if (end.foreignLink) return {kForeignLink};
  return {};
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
// over it at commit(), both names taken in the one folder held open since the start.
class PosixReplacingFile : public ReplacingFile {
 public:
  PosixReplacingFile(int fd, UniqueFd folder, std::string tempName, std::string finalName)
      : file_(fd),
        folder_(std::move(folder)),
        tempName_(std::move(tempName)),
        finalName_(std::move(finalName)) {}
  ~PosixReplacingFile() override {
    if (!committed_) {
      (void)file_.close();
      ::unlinkat(folder_.get(), tempName_.c_str(), 0);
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
    if (::renameat(folder_.get(), tempName_.c_str(), folder_.get(), finalName_.c_str()) != 0) {
      return {errno};
    }
    committed_ = true;
    (void)syncFolderAt(folder_.get());
    return {};
  }

 private:
  PosixFile file_;
  UniqueFd folder_;
  std::string tempName_;
  std::string finalName_;
  bool committed_ = false;
};

// Where no file can be put beside the old one, the new contents are kept in memory and
// written over the file itself at commit(), as the DOS program rewrote its files: not
// atomic, but nothing reaches the disk before commit(), so an abandoned replacement
// leaves the old file as it was.
class InPlaceReplacingFile : public ReplacingFile {
 public:
  // `end`: the file to rewrite, which commit() writes only while it is still the file
  // found then; where none existed, commit() creates it, refusing any name that appeared.
  explicit InPlaceReplacingFile(LinkEnd end) : end_(std::move(end)) {}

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
    const int flags =
        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (end_.exists ? 0 : O_CREAT | O_EXCL);
    const int fd = ::openat(end_.folder.get(), end_.name.c_str(), flags, 0666);
    if (fd < 0) return {errno};
    PosixFile file(fd);
    struct stat opened;
    if (::fstat(fd, &opened) != 0) return {errno};
    if (end_.exists && !sameFile(opened, end_)) return {EAGAIN};
    // Writing before truncating keeps the old bytes beyond the new end until the new
    // ones are all there; a file of the same length (Plessey.SYS) is never short.
    if (IoStatus s = file.writeAt(0, bytes_); !s.ok()) return s;
    if (::ftruncate(fd, static_cast<off_t>(bytes_.size())) != 0) return {errno};
    if (IoStatus s = file.sync(); !s.ok()) return s;
    if (IoStatus s = file.close(); !s.ok()) return s;
    if (!end_.exists) (void)syncFolderAt(end_.folder.get());
    return {};
  }

 private:
  LinkEnd end_;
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

// Opens the file at `path` for reading and writing: the end of its links, judged before
// it is opened (a read-only file, a link of another owner and anything but a regular file
// are refused unopened) and checked after to be the file judged. With `create`, a missing
// file is made, never through a link of another, and a found one is emptied.
IoStatus openForWriting(const std::string& path, bool create, std::unique_ptr<File>* file) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    LinkEnd end;
    if (IoStatus s = followLinks(path, &end); !s.ok()) return s;
    if (IoStatus s = refuseWriting(end); !s.ok()) return s;
    if (end.exists && !S_ISREG(end.status.st_mode)) return {kNotRegularFile};
    if (!end.exists && !create) return {ENOENT};
    const int flags =
        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (end.exists ? 0 : O_CREAT | O_EXCL);
    UniqueFd fd(::openat(end.folder.get(), end.name.c_str(), flags, 0666));
    // The name changed since the walk: a link or another file took its place.
    if (!fd && (errno == ELOOP || errno == EEXIST || errno == ENOENT)) continue;
    if (!fd) return {errno};
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0) return {errno};
    if (end.exists && !sameFile(opened, end)) continue;
    if (create && end.exists && ::ftruncate(fd.get(), 0) != 0) return {errno};
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    *file = std::make_unique<PosixFile>(fd.release());
    return {};
  }
  return {EAGAIN};
}

// A NAME.new left by a run that was killed while replacing NAME: a plain file of ours
// with no other name. Anything else at that name is left alone.
void removeStaleReplacement(int folder, const std::string& temp) {
  struct stat st;
  if (::fstatat(folder, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1) {
    ::unlinkat(folder, temp.c_str(), 0);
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
  return openForWriting(resolve(name), false, file);
}

IoStatus RealDataDir::openReadOnly(const std::string& name, std::unique_ptr<File>* file) {
  return openPath(resolve(name), O_RDONLY, file);
}

IoStatus RealDataDir::create(const std::string& name, std::unique_ptr<File>* file) {
  return openForWriting(resolve(name), true, file);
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
  // A data file that is a symbolic link stays one: the file it leads to is replaced.
  LinkEnd end;
  if (IoStatus s = followLinks(resolve(name), &end); !s.ok()) return s;
  if (IoStatus s = refuseWriting(end); !s.ok()) return s;
  if (end.exists && S_ISDIR(end.status.st_mode)) return {EISDIR};
  if (end.exists && !S_ISREG(end.status.st_mode)) return {kNotRegularFile};

  std::string temp = end.name;
  temp.append(kReplacementSuffix);
  removeStaleReplacement(end.folder.get(), temp);
  // O_EXCL|O_NOFOLLOW: whatever else holds the name (a planted link above all) is
  // neither followed nor touched.
  const int fd = ::openat(end.folder.get(), temp.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (end.exists) takeOwnerAndMode(fd, end.status);
    *file = std::make_unique<PosixReplacingFile>(fd, std::move(end.folder), std::move(temp),
                                                 std::move(end.name));
    return {};
  }
  // No file can go beside the old one (a read-only folder, a full disk, a name taken by
  // something not ours): the file is rewritten in place instead, where that may be.
  if (!inPlaceAllowed || (!end.exists && errno != EEXIST)) return {errno};
  *file = std::make_unique<InPlaceReplacingFile>(std::move(end));
  return {};
}

IoStatus RealDataDir::remove(const std::string& name) {
  // Through a symbolic link the file it leads to goes and the link stays, so that the
  // file written again later under the name is put where the link leads.
  LinkEnd end;
  if (IoStatus s = followLinks(resolve(name), &end); !s.ok()) return s;
  if (IoStatus s = refuseWriting(end); !s.ok()) return s;
  if (!end.exists) return {ENOENT};
  return ::unlinkat(end.folder.get(), end.name.c_str(), 0) == 0 ? IoStatus{} : IoStatus{errno};
}

IoStatus RealDataDir::syncFolder(const std::string& name) {
  LinkEnd end;
  if (IoStatus s = followLinks(resolve(name), &end); !s.ok()) return s;
  return syncFolderAt(end.folder.get());
}

IoStatus RealDataDir::fileSize(const std::string& name, int64_t* bytes) {
  struct stat st;
  if (::stat(resolve(name).c_str(), &st) != 0) return {errno};
  *bytes = st.st_size;
  return {};
}

std::string RealDataDir::foreignLink(const std::string& name) const {
  const std::string path = resolve(name);
  LinkEnd end;
  if (!followLinks(path, &end).ok() || !end.foreignLink) return {};
  return path + " -> " + end.path;
}

bool RealDataDir::exists(const std::string& name) {
  struct stat st;
  return ::stat(resolve(name).c_str(), &st) == 0;
}

}  // namespace platform
