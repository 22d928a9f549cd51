// SPDX-License-Identifier: GPL-3.0-or-later
// A file of fixed-size records addressed by number (LISTFREQ.HRD, Plessey.SYS). Opening
// returns a result; once open, every failed positioning, read, write, size query or close
// is a run-time I/O error (RaiseIoFailure), since no recovery exists for those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/system/data_dir.h"

namespace platform {

class FixedRecordFile {
 public:
  // Opens an existing file for reading and writing (a read-only file does not open).
  [[nodiscard]] static IoStatus open(DataDir& dir, const std::string& name, size_t recordSize,
                                     std::unique_ptr<FixedRecordFile>* out);
  // Opens an existing file for reading only, a read-only file too. Writing to it is the
  // run-time I/O error kNotOpenForWriting.
  [[nodiscard]] static IoStatus openReadOnly(DataDir& dir, const std::string& name,
                                             size_t recordSize,
                                             std::unique_ptr<FixedRecordFile>* out);
  // Creates the file, or truncates the one the name finds.
  [[nodiscard]] static IoStatus create(DataDir& dir, const std::string& name, size_t recordSize,
                                       std::unique_ptr<FixedRecordFile>* out);
  // Closes silently if close() was not called.
  ~FixedRecordFile();

  // Whole records in the file; a partial record at the end is not counted.
  int64_t recordCount();
  // Reads record n; a record cut short by the end of the file is a short read (100).
  void read(int64_t n, std::span<uint8_t> record);
  // Reads record n as read() does, but gives a failure back instead of raising it: for
  // reads whose loss costs only what they would have shown.
  [[nodiscard]] IoStatus tryRead(int64_t n, std::span<uint8_t> record);
  // Writes record n (n = recordCount() appends) and forces it to the disk, so that a
  // saved record survives a crash.
  void write(int64_t n, std::span<const uint8_t> record);
  // Writes whole records from n on (`records` holds a multiple of the record size) in one
  // go and forces them to the disk once: the way to add many records at a time.
  void writeRun(int64_t n, std::span<const uint8_t> records);
  // Reads records first..first+count-1 in order through one large buffer and hands each
  // to `each` (the span is valid during the call only).
  void readSequential(int64_t first, int64_t count,
                      const std::function<void(int64_t n, std::span<const uint8_t>)>& each);
  // As readSequential, but hands `each` a run of whole records at a time (the number of
  // its first and their bytes), and stops reading when `each` returns false.
  void readRuns(int64_t first, int64_t count,
                const std::function<bool(int64_t n, std::span<const uint8_t> records)>& each);
  // Reads every whole record into `*records` in one go. Unlike the operations above, a
  // failure is returned (why, or kShortRead), not raised: for reads the program can do
  // without, such as a search of the comments.
  [[nodiscard]] IoStatus tryReadAll(std::vector<uint8_t>* records);
  void close();
  bool isOpen() const { return file_ != nullptr; }

  size_t recordSize() const { return recordSize_; }
  const std::string& name() const { return name_; }

  // Records read per system call by readSequential.
  static constexpr size_t kBufferBytes = 32 * 1024;

 private:
  FixedRecordFile(std::string name, size_t recordSize, std::unique_ptr<File> file, bool writable);
  [[noreturn]] void fail(int code) const;
  File& file();
  // Every write starts here: a file opened for reading only is a run-time I/O error.
  void requireWritable() const;

  std::string name_;
  size_t recordSize_;
  std::unique_ptr<File> file_;
  bool writable_;
};

}  // namespace platform
