// SPDX-License-Identifier: GPL-3.0-or-later
// The object stream: a buffer over a data file that takes it whole, the type registry,
// and the little-endian words that object records are made of.
#include "database/object_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/system/io_failure.h"

namespace pr2250 {

// Moves objects to and from data files through one buffer, and maps the type word in front of each
// object to its loader. Reading refills the buffer from the file in pieces; writing collects bytes
// and sends them to a replacement file that close() commits only if no error occurred. The first
// error stays in status_ and stops further transfers, so callers can run a series of reads or
// writes and check once at the end. A stream works in one direction, set by the mode it was opened
// with.
bool StreamTypes::add(uint16_t typeId, std::type_index cls, StreamLoader loader) {
  // Number 0 is refused because it marks a null object in the file and is also idOf's answer for
  // an unknown class. Refusing repeats on either side keeps the two maps inverse to each other.
  if (typeId == 0 || loaders_.count(typeId) != 0 || ids_.count(cls) != 0) return false;
  loaders_.emplace(typeId, std::move(loader));
  ids_.emplace(cls, typeId);
  return true;
}

const StreamLoader* StreamTypes::loaderOf(uint16_t typeId) const {
  const auto it = loaders_.find(typeId);
  return it == loaders_.end() ? nullptr : &it->second;
}

uint16_t StreamTypes::idOf(std::type_index cls) const {
  const auto it = ids_.find(cls);
  return it == ids_.end() ? 0 : it->second;
}

// A failed open is kept in the status. Later reads then deliver zeros.
ObjectStream::ObjectStream(platform::DataDir& dir, const std::string& name, Mode mode) {
  if (const platform::IoStatus opened = open(dir, name, mode); !opened.ok()) {
    fileError(kStreamOpenFailed, opened);
  }
}

platform::IoStatus ObjectStream::open(platform::DataDir& dir, const std::string& name, Mode mode) {
  switch (mode) {
    case Mode::kOpenExisting:
      return dir.openExisting(name, &file_);
    case Mode::kReadOnly:
      return dir.openReadOnly(name, &file_);
    case Mode::kCreate:
      return dir.beginReplace(name, &newFile_);
  }
  return {EINVAL};
}

// Closing here also commits, but a failure can no longer be seen; a writer that needs the outcome
// calls close() first.
ObjectStream::~ObjectStream() { close(); }

void ObjectStream::error(int status) {
  if (status_ == kStreamOk) status_ = status;
}

void ObjectStream::fileError(int status, platform::IoStatus cause) {
  // The cause must be stored before error() changes status_, or this test would fail for the very
  // first error.
  if (status_ == kStreamOk) ioError_ = cause.code;
  error(status);
}

// Call it only when the buffer is used up, because filePos_ moves past everything it held.
bool ObjectStream::refill() {
  filePos_ += static_cast<int64_t>(bufferLen_);
  bufferPos_ = bufferLen_ = 0;
  int64_t size = 0;
  if (const platform::IoStatus s = file_->size(&size); !s.ok()) {
    fileError(kStreamReadError, s);
    return false;
  }
  if (size <= filePos_) {
    error(kStreamReadError);
    return false;
  }
  const auto want = static_cast<size_t>(std::min<int64_t>(size - filePos_, kBufferLimit));
  if (want > bufferSize_) {
    buffer_.reset(new uint8_t[want]);  // left uninitialized: the read fills it
    bufferSize_ = want;
  }
  if (const platform::IoStatus s = file_->readAt(filePos_, {buffer_.get(), want}, &bufferLen_);
      !s.ok()) {
    fileError(kStreamReadError, s);
    return false;
  }
  // Without this check, a read that delivers nothing and reports no error would keep the loop in
  // read() running forever.
  if (bufferLen_ == 0) {
    error(kStreamReadError);
    return false;
  }
  return true;
}

// Avoids a copy when all n bytes are already buffered. Such a view points into the buffer, so it
// must be used before the next refill; otherwise the bytes go to scratch, which must hold at least
// n.
std::span<const uint8_t> ObjectStream::readView(size_t n, std::span<uint8_t> scratch) {
  if (status_ == kStreamOk && bufferLen_ - bufferPos_ >= n) {
    const std::span<const uint8_t> view(buffer_.get() + bufferPos_, n);
    bufferPos_ += n;
    return view;
  }
  read(scratch.first(n));
  return scratch.first(n);
}

// Crosses as many refills as the request needs. What could not be read is set to zero, so readWord
// and the like give defined values after an error.
void ObjectStream::read(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size() && status_ == kStreamOk && file_) {
    if (bufferPos_ == bufferLen_ && !refill()) break;
    const size_t n = std::min(out.size() - done, bufferLen_ - bufferPos_);
    std::memcpy(out.data() + done, buffer_.get() + bufferPos_, n);
    bufferPos_ += n;
    done += n;
  }
  if (done < out.size()) {
    if (status_ == kStreamOk) error(kStreamReadError);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0);
  }
}

void ObjectStream::write(std::span<const uint8_t> data) {
  if (!newFile_) fileError(kStreamWriteError, {platform::kNotOpenForWriting});
  size_t done = 0;
  while (done < data.size() && status_ == kStreamOk) {
    if (bufferPos_ == bufferSize_) grow();
    const size_t n = std::min(data.size() - done, bufferSize_ - bufferPos_);
    std::memcpy(buffer_.get() + bufferPos_, data.data() + done, n);
    bufferPos_ += n;
    done += n;
    // Flushing at the limit empties the buffer, so grow() is not called when the buffer has
    // reached its full size.
    if (bufferPos_ == kBufferLimit) flush();
  }
}

void ObjectStream::grow() {
  // Twice as large each time, so that what waits is copied about once in all.
  const size_t size = std::min(std::max<size_t>(2 * bufferSize_, 4096), kBufferLimit);
  std::unique_ptr<uint8_t[]> larger(new uint8_t[size]);
  if (bufferPos_ > 0) std::memcpy(larger.get(), buffer_.get(), bufferPos_);
  buffer_ = std::move(larger);
  bufferSize_ = size;
}

// After an error nothing more is written, since the replacement will not be committed.
void ObjectStream::flush() {
  if (!newFile_ || bufferPos_ == 0 || status_ != kStreamOk) return;
  if (const platform::IoStatus s =
          newFile_->writeAt(filePos_, std::span<const uint8_t>(buffer_.get(), bufferPos_));
      !s.ok()) {
    fileError(kStreamWriteError, s);
  }
  filePos_ += static_cast<int64_t>(bufferPos_);
  bufferPos_ = 0;
}

void ObjectStream::close() {
  // An explicit close() is followed by the destructor's, which must then do nothing.
  if (closed_) return;
  closed_ = true;
  if (newFile_) {
    flush();
    if (status_ == kStreamOk) {
      if (const platform::IoStatus s = newFile_->commit(); !s.ok()) fileError(kStreamWriteError, s);
    }
    newFile_.reset();  // an uncommitted replacement is removed here
  }
  if (file_) {
    (void)file_->close();  // nothing was written through it
    file_.reset();
  }
}

uint8_t ObjectStream::readByte() {
  uint8_t b[1];
  read(b);
  return b[0];
}

uint16_t ObjectStream::readWord() {
  uint8_t b[2];
  read(b);
  // The low byte comes first: 0x44, 0x27 gives 0x2744, which is 10052.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int16_t ObjectStream::readInt16() { return static_cast<int16_t>(readWord()); }

void ObjectStream::writeByte(uint8_t value) { write(std::span(&value, 1)); }

void ObjectStream::writeWord(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  write(b);
}

void ObjectStream::writeInt16(int16_t value) { writeWord(static_cast<uint16_t>(value)); }

std::unique_ptr<Streamable> ObjectStream::getObject() {
  const uint16_t typeId = readWord();
  // A failed read gives 0 too, so null alone does not tell a stored null from an error; the status
  // does.
  if (typeId == 0) return nullptr;
  const StreamLoader* load = streamTypes().loaderOf(typeId);
  if (load == nullptr) {
    error(kStreamUnregisteredType);
    return nullptr;
  }
  return (*load)(*this);
}

void ObjectStream::putObject(const Streamable* object) {
  if (object == nullptr) {
    writeWord(0);
    return;
  }
  const uint16_t typeId = streamTypes().idOf(std::type_index(typeid(*object)));
  // Nothing is written for an unregistered class, and the error keeps close() from committing the
  // file.
  if (typeId == 0) {
    error(kStreamUnregisteredClass);
    return;
  }
  writeWord(typeId);
  object->store(*this);
}

}  // namespace pr2250
