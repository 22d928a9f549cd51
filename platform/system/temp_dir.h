// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder under the system's temporary directory, removed with everything in it
// when the object goes: the data directory of tests and benchmarks.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pr2250rc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    if (refusing_) allowNewFiles();
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      result.push_back(e.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }
  void makeReadOnly(const std::string& name) const {
    std::filesystem::permissions(file(name),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  // Makes the folder refuse new names while the files in it stay writable: no write
  // permission on the folder and, for root, who ignores that, the immutable attribute.
  // False (and nothing changed) when the folder still takes a new file.
  bool refuseNewFiles() {
    refusing_ = true;
    std::filesystem::permissions(path_, std::filesystem::perms(0555));
    if (::geteuid() == 0) setImmutable(true);
    const std::string probe = file(".probe");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    allowNewFiles();
    return false;
  }
  void allowNewFiles() {
    if (::geteuid() == 0) setImmutable(false);
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
    refusing_ = false;
  }

 private:
  void setImmutable(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  std::string path_;
  bool refusing_ = false;  // refuseNewFiles() was called and not undone
};

}  // namespace platform
