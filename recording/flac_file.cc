// SPDX-License-Identifier: GPL-3.0-or-later
// libsndfile's FLAC encoder on a descriptor of ours, through its virtual I/O, so that a
// write's failure is seen with its errno.
#include "recording/flac_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "recording/sndfile_library.h"

namespace pr2250 {

struct FlacFile::Io {
  static FlacFile& of(void* user) { return *static_cast<FlacFile*>(user); }
  static sf_count_t length(void* user) { return of(user).length_; }
  static sf_count_t seek(sf_count_t offset, int whence, void* user) {
    FlacFile& f = of(user);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position_ : f.length_;
    if (base + offset < 0) return -1;
    f.position_ = base + offset;
    return f.position_;
  }
  static sf_count_t read(void* data, sf_count_t count, void* user) {
    FlacFile& f = of(user);
    const ssize_t n = ::pread(f.fd_, data, size_t(count), f.position_);
    if (n <= 0) return 0;
    f.position_ += n;
    return n;
  }
  static sf_count_t write(const void* data, sf_count_t count, void* user) {
    FlacFile& f = of(user);
    if (f.writeErrno_ != 0) return 0;
    if (::lseek(f.fd_, f.position_, SEEK_SET) < 0) {
      f.writeErrno_ = errno;
      return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    sf_count_t done = 0;
    while (done < count) {
      const ssize_t n = f.write_(f.fd_, bytes + done, size_t(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        f.writeErrno_ = n < 0 ? errno : ENOSPC;
        break;
      }
      done += n;
    }
    f.position_ += done;
    f.length_ = std::max(f.length_, f.position_);
    return done;
  }
  static sf_count_t tell(void* user) { return of(user).position_; }
};

namespace {

SF_VIRTUAL_IO virtualIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = &FlacFile::Io::length;
  io.seek = &FlacFile::Io::seek;
  io.read = &FlacFile::Io::read;
  io.write = &FlacFile::Io::write;
  io.tell = &FlacFile::Io::tell;
  return io;
}

// Never changed: libsndfile takes its virtual I/O table by a pointer to non-const.
SF_VIRTUAL_IO theIo = virtualIo();

// The library of a file already open: loaded, since the file could be opened.
const SndfileLibrary& openedWith() {
  std::string unused;
  return *Sndfile(unused);
}

}  // namespace

std::unique_ptr<FlacFile> FlacFile::create(const std::string& path, int rate, std::string& error,
                                           WriteFunction write) {
  const SndfileLibrary* sndfile = Sndfile(error);
  if (sndfile == nullptr) return nullptr;
  std::unique_ptr<FlacFile> file(new FlacFile());
  file->write_ = write != nullptr ? std::move(write) : WriteFunction(&::write);
  file->path_ = path;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  file->fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0644);
  file->nameless_ = file->fd_ >= 0;
  if (file->nameless_ && ::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
    error = std::strerror(EEXIST);
    return nullptr;
  }
  if (file->fd_ < 0) {
    file->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (file->fd_ < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* sf = sndfile->openVirtual(&theIo, SFM_WRITE, &info, file.get());
  if (sf == nullptr) {
    error = file->writeErrno_ != 0 ? std::strerror(file->writeErrno_) : sndfile->strerror(nullptr);
    ::close(file->fd_);
    file->fd_ = -1;
    if (!file->nameless_) ::unlink(path.c_str());
    return nullptr;
  }
  // FLAC's fastest level: speech from a receiver gains little from the slower ones.
  double level = 0.0;
  sndfile->command(sf, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  file->sndfile_ = sf;
  if (file->length_ > 0 && !file->name(error)) return nullptr;
  return file;
}

bool FlacFile::name(std::string& error) {
  if (!nameless_) return true;
  // Never over a file that is there: link(2) refuses a name in use.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    error = std::strerror(errno);
    return false;
  }
  nameless_ = false;
  // From now on through the name, so that the file is known by it (lsof, strace -P); the
  // nameless descriptor stays if the name is not this file.
  const int named = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat a {
  }, b{};
  if (named >= 0 && ::fstat(named, &a) == 0 && ::fstat(fd_, &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino) {
    ::dup2(named, fd_);
  }
  if (named >= 0) ::close(named);
  return true;
}

FlacFile::~FlacFile() {
  std::string ignored;
  close(ignored);
}

bool FlacFile::write(std::span<const int16_t> samples, std::string& error) {
  if (sndfile_ == nullptr || writeErrno_ != 0) {
    error = std::strerror(writeErrno_ != 0 ? writeErrno_ : EBADF);
    return false;
  }
  openedWith().writeShort(static_cast<SNDFILE*>(sndfile_), samples.data(),
                          sf_count_t(samples.size()));
  if (writeErrno_ != 0) {
    error = std::strerror(writeErrno_);
    return false;
  }
  return length_ == 0 || name(error);
}

bool FlacFile::close(std::string& error) {
  bool ok = true;
  if (sndfile_ != nullptr) {
    openedWith().close(static_cast<SNDFILE*>(sndfile_));
    sndfile_ = nullptr;
    if (writeErrno_ != 0) {
      error = std::strerror(writeErrno_);
      ok = false;
    }
  }
  if (fd_ >= 0 && !name(error)) ok = false;
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && ok) {
      error = std::strerror(errno);
      ok = false;
    }
    fd_ = -1;
  }
  return ok;
}

}  // namespace pr2250
