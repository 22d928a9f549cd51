// SPDX-License-Identifier: GPL-3.0-or-later
// A FLAC file being written, mono 16-bit, through libsndfile. Frames reach the file as
// they are encoded, so a file cut short by a kill or a full disk still decodes up to its
// last whole frame; closing it writes its length into its header. Where the file system
// can, the file is made nameless and takes its name once its header is written, so that a
// kill never leaves an empty file that does not decode.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace pr2250 {

// How the file's bytes reach the disk; tests put a full disk or a failing device here.
using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

class FlacFile {
 public:
  // Creates `path`, never over a file that is there nor through a symbolic link. Null
  // and `error` set when it cannot be made.
  static std::unique_ptr<FlacFile> create(const std::string& path, int rate, std::string& error,
                                          WriteFunction write = nullptr);
  ~FlacFile();
  FlacFile(const FlacFile&) = delete;
  FlacFile& operator=(const FlacFile&) = delete;

  // False, and `error` set, once a write failed; the file keeps what was written before.
  bool write(std::span<const int16_t> samples, std::string& error);
  // Completes the header and closes the file. False when that failed (the frames
  // written stay readable).
  bool close(std::string& error);
  // Bytes in the file so far.
  int64_t bytes() const { return length_; }

  // What libsndfile's virtual I/O calls; public for its callbacks only.
  struct Io;

 private:
  FlacFile() = default;
  // Gives the nameless file its name, once it holds its header; false when that failed.
  bool name(std::string& error);

  int fd_ = -1;
  std::string path_;
  bool nameless_ = false;
  void* sndfile_ = nullptr;
  WriteFunction write_ = nullptr;
  int64_t position_ = 0;
  int64_t length_ = 0;
  int writeErrno_ = 0;  // the first write's failure
};

}  // namespace pr2250
