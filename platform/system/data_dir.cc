// Data files in a real folder: case-insensitive names, POSIX file access and the
// write-beside-then-rename replacement.
#include "platform/system/data_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/system/io_failure.h"

namespace platform {
namespace {

// The DOS read-only attribute: a file nobody may write. Checked by hand because the
// program may run as root, for whom open() ignores the permission bits.
bool readOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

IoStatus refuseReadOnly(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && readOnly(st)) return {EACCES};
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

class PosixReplacingFile : public ReplacingFile {
 public:
  PosixReplacingFile(int fd, std::string tempPath, std::string finalPath, std::string folder)
      : file_(fd),
        tempPath_(std::move(tempPath)),
        finalPath_(std::move(finalPath)),
        folder_(std::move(folder)) {}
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
    // The rename itself must reach the disk too.
    const int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
    return {};
  }

 private:
  PosixFile file_;
  std::string tempPath_;
  std::string finalPath_;
  std::string folder_;
  bool committed_ = false;
};

// folder + "/" + name, built by appending (a sum of strings trips a false warning of g++ 12).
std::string join(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder).append("/").append(name);
  return path;
}

IoStatus openPath(const std::string& path, int flags, std::unique_ptr<File>* file) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return {errno};
  *file = std::make_unique<PosixFile>(fd);
  return {};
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
  if (IoStatus s = refuseReadOnly(path); !s.ok()) return s;
  return openPath(path, O_RDWR, file);
}

IoStatus RealDataDir::create(const std::string& name, std::unique_ptr<File>* file) {
  const std::string path = resolve(name);
  if (IoStatus s = refuseReadOnly(path); !s.ok()) return s;
  return openPath(path, O_RDWR | O_CREAT | O_TRUNC, file);
}

IoStatus RealDataDir::beginReplace(const std::string& name, std::unique_ptr<ReplacingFile>* file) {
  const std::string path = resolve(name);
  if (IoStatus s = refuseReadOnly(path); !s.ok()) return s;
  std::string temp = path;
  temp.append(kReplacementSuffix);
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {errno};
  *file = std::make_unique<PosixReplacingFile>(fd, temp, path, folder_);
  return {};
}

IoStatus RealDataDir::remove(const std::string& name) {
  const std::string path = resolve(name);
  if (IoStatus s = refuseReadOnly(path); !s.ok()) return s;
  return ::unlink(path.c_str()) == 0 ? IoStatus{} : IoStatus{errno};
}

IoStatus RealDataDir::fileSize(const std::string& name, int64_t* bytes) {
  struct stat st;
  if (::stat(resolve(name).c_str(), &st) != 0) return {errno};
  *bytes = st.st_size;
  return {};
}

bool RealDataDir::exists(const std::string& name) {
  struct stat st;
  return ::stat(resolve(name).c_str(), &st) == 0;
}

}  // namespace platform
