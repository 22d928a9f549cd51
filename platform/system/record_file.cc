// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-size record access with run-time I/O errors on every failure.
#include "platform/system/record_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/system/io_failure.h"

namespace platform {

// Maps record numbers to byte offsets (number times record size) in a file obtained from a
// DataDir, and turns errors after opening into raised I/O failures. The three factories hand over
// an object only on success; a failure leaves `*out` as it was. The raising methods reach the
// handle through file(), which fails with EBADF once close() has taken it, while tryRead and
// tryReadAll test the handle themselves and return the error. Both write methods check the open
// mode first and sync last.
IoStatus FixedRecordFile::open(DataDir& dir, const std::string& name, size_t recordSize,
                               std::unique_ptr<FixedRecordFile>* out) {
  std::unique_ptr<File> file;
  if (IoStatus s = dir.openExisting(name, &file); !s.ok()) return s;
  out->reset(new FixedRecordFile(name, recordSize, std::move(file), true));
  return {};
}

IoStatus FixedRecordFile::openReadOnly(DataDir& dir, const std::string& name, size_t recordSize,
                                       std::unique_ptr<FixedRecordFile>* out) {
  std::unique_ptr<File> file;
  if (IoStatus s = dir.openReadOnly(name, &file); !s.ok()) return s;
  out->reset(new FixedRecordFile(name, recordSize, std::move(file), false));
  return {};
}

IoStatus FixedRecordFile::create(DataDir& dir, const std::string& name, size_t recordSize,
                                 std::unique_ptr<FixedRecordFile>* out) {
  std::unique_ptr<File> file;
  if (IoStatus s = dir.create(name, &file); !s.ok()) return s;
  out->reset(new FixedRecordFile(name, recordSize, std::move(file), true));
  return {};
}

FixedRecordFile::FixedRecordFile(std::string name, size_t recordSize, std::unique_ptr<File> file,
                                 bool writable)
    : name_(std::move(name)),
      recordSize_(recordSize),
      file_(std::move(file)),
      writable_(writable) {}

FixedRecordFile::~FixedRecordFile() = default;

// Reports the name given to the factory, not the one the directory holds: data.rec opened as
// DATA.REC is reported as DATA.REC.
void FixedRecordFile::fail(int code) const { RaiseIoFailure({name_, code}); }

File& FixedRecordFile::file() {
  if (!file_) fail(EBADF);
  return *file_;
}

void FixedRecordFile::requireWritable() const {
  if (!writable_) fail(kNotOpenForWriting);
}

int64_t FixedRecordFile::recordCount() {
  int64_t bytes = 0;
  if (IoStatus s = file().size(&bytes); !s.ok()) fail(s.code);
  return bytes / static_cast<int64_t>(recordSize_);
}

void FixedRecordFile::read(int64_t n, std::span<uint8_t> record) {
  if (IoStatus s = tryRead(n, record); !s.ok()) fail(s.code);
}

IoStatus FixedRecordFile::tryRead(int64_t n, std::span<uint8_t> record) {
  if (n < 0 || record.size() < recordSize_) return IoStatus{EINVAL};
  if (!file_) return IoStatus{EBADF};
  size_t got = 0;
  if (IoStatus s =
          file_->readAt(n * static_cast<int64_t>(recordSize_), record.first(recordSize_), &got);
      !s.ok()) {
    return s;
  }
  // An ok status does not prove the record is whole, so the byte count is checked as well.
  if (got < recordSize_) return IoStatus{kShortRead};
  return {};
}

void FixedRecordFile::write(int64_t n, std::span<const uint8_t> record) {
  requireWritable();
  if (n < 0 || record.size() < recordSize_) fail(EINVAL);
  if (IoStatus s = file().writeAt(n * static_cast<int64_t>(recordSize_), record.first(recordSize_));
      !s.ok()) {
    fail(s.code);
  }
  // A failed sync raises after writeAt has succeeded, so the file may already hold the new bytes.
  if (IoStatus s = file().sync(); !s.ok()) fail(s.code);
}

void FixedRecordFile::writeRun(int64_t n, std::span<const uint8_t> records) {
  requireWritable();
  if (n < 0 || records.size() % recordSize_ != 0) fail(EINVAL);
  // Comes after both checks: an empty run neither writes nor syncs, but still raises on a file
  // opened for reading only.
  if (records.empty()) return;
  if (IoStatus s = file().writeAt(n * static_cast<int64_t>(recordSize_), records); !s.ok()) {
    fail(s.code);
  }
  if (IoStatus s = file().sync(); !s.ok()) fail(s.code);
}

void FixedRecordFile::readSequential(
    int64_t first, int64_t count,
    const std::function<void(int64_t n, std::span<const uint8_t>)>& each) {
  readRuns(first, count, [&](int64_t n, std::span<const uint8_t> records) {
    for (size_t at = 0; at < records.size(); at += recordSize_, ++n) {
      each(n, records.subspan(at, recordSize_));
    }
    return true;
  });
}

void FixedRecordFile::readRuns(
    int64_t first, int64_t count,
    const std::function<bool(int64_t n, std::span<const uint8_t> records)>& each) {
  if (first < 0) fail(EINVAL);
  // With 121-byte records this gives 32768 / 121 = 270 per read; a record larger than the buffer
  // size gives 0, raised to 1 so that the loop advances.
  const int64_t perChunk = std::max<int64_t>(1, kBufferBytes / recordSize_);
  // No larger than the request needs; a negative count gives an empty buffer and the loop below
  // does not run.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(perChunk, std::max<int64_t>(count, 0))) *
                              recordSize_);
  for (int64_t n = first; n < first + count;) {
    const int64_t records = std::min(perChunk, first + count - n);
    const size_t bytes = static_cast<size_t>(records) * recordSize_;
    size_t got = 0;
    if (IoStatus s = file().readAt(n * static_cast<int64_t>(recordSize_),
                                   std::span(buffer).first(bytes), &got);
        !s.ok()) {
      fail(s.code);
    }
    // A short run is dropped entirely, even the whole records in it; runs handed out earlier stay
    // delivered.
    if (got < bytes) fail(kShortRead);
    if (!each(n, std::span<const uint8_t>(buffer).first(bytes))) return;
    n += records;
  }
}

IoStatus FixedRecordFile::tryReadAll(std::vector<uint8_t>* records) {
  records->clear();
  if (!file_) return {EBADF};
  int64_t bytes = 0;
  if (IoStatus s = file_->size(&bytes); !s.ok()) return s;
  // Rounds down to whole records: 7 bytes at record size 3 leave room for 6.
  records->resize(static_cast<size_t>(bytes / static_cast<int64_t>(recordSize_)) * recordSize_);
  size_t got = 0;
  IoStatus s = file_->readAt(0, *records, &got);
  if (s.ok() && got < records->size()) s = {kShortRead};
  if (!s.ok()) records->clear();
  return s;
}

void FixedRecordFile::close() {
  // Takes the handle out first, so the object counts as closed even when closing fails, and a
  // second call does nothing.
  std::unique_ptr<File> file = std::move(file_);
  if (!file) return;
  if (IoStatus s = file->close(); !s.ok()) fail(s.code);
}

}  // namespace platform
