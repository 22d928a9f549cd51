// SPDX-License-Identifier: GPL-3.0-or-later
// Files of typed objects: FREQLIST.NDX and TRANSMIS.MOD each hold one object record, a
// 16-bit type id followed by what the object's class stores. Classes take part by
// a table of type ids and loaders fixed once built. A data file is read, and written,
// in one system call: the stream reads ahead the whole file and keeps what is written
// until it is closed, up to kBufferLimit bytes at a time (more than a full index takes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/system/data_dir.h"

namespace pr2250 {

class ObjectStream;

// Stream status codes. The first failure sets the status and it stays set.
inline constexpr int kStreamOk = 0;
inline constexpr int kStreamOpenFailed = -2;        // the file cannot be opened or created
inline constexpr int kStreamReadError = -3;         // a read went past the end or failed
inline constexpr int kStreamWriteError = -4;        // a write, or putting the file in place, failed
inline constexpr int kStreamUnregisteredType = -5;  // the type id read is not registered
inline constexpr int kStreamUnregisteredClass = -6;  // the object's class has no type id
inline constexpr int kStreamMalformed = -7;          // an object's header is not well formed
inline constexpr int kStreamNoMemory = -8;           // an object would eat into the memory reserve

// An object that can be written to a stream.
class Streamable {
 public:
  virtual ~Streamable() = default;
  // Writes the object's fields (not its type id, which putObject writes).
  virtual void store(ObjectStream& stream) const = 0;
};

// Builds an object from the stream after its type id has been read. Returns nullptr, with
// the stream status set, when the object cannot be read.
using StreamLoader = std::function<std::unique_ptr<Streamable>(ObjectStream&)>;

// The classes that take part in object streams, each with its type id and loader.
class StreamTypes {
 public:
  // Binds `typeId` to the class `cls` and its loader. An id, like a class, is bound only
  // once: a second binding is refused (false) and changes nothing.
  bool add(uint16_t typeId, std::type_index cls, StreamLoader loader);
  // The loader of `typeId`, or nullptr.
  const StreamLoader* loaderOf(uint16_t typeId) const;
  // The type id of `cls`, or 0.
  uint16_t idOf(std::type_index cls) const;

 private:
  std::map<uint16_t, StreamLoader> loaders_;
  std::map<std::type_index, uint16_t> ids_;
};

// The classes this program streams, built on first use and never changed after; defined
// beside them.
const StreamTypes& streamTypes();

class ObjectStream {
 public:
  enum class Mode {
    kOpenExisting,  // an existing file, opened for reading and writing, read from the start
    kReadOnly,      // an existing file, read-only ones too, opened for reading only
    kCreate,        // a new file that replaces an old one whole when the stream is closed
  };
  static constexpr size_t kBufferLimit = 1 << 20;

  // Opens the stream; a failure shows as streamStatus() kStreamOpenFailed. `dir` must
  // outlive the stream.
  ObjectStream(platform::DataDir& dir, const std::string& name, Mode mode);
  // Closes the stream if close() was not called.
  ~ObjectStream();
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  // Reads one object: nullptr for type id 0 (status unchanged) and for an unregistered
  // id (status kStreamUnregisteredType); otherwise what the class's loader gives.
  std::unique_ptr<Streamable> getObject();
  // Writes the object's type id and fields; nullptr is written as type id 0 alone. An
  // object whose class has no type id writes nothing (status kStreamUnregisteredClass).
  void putObject(const Streamable* object);

  int streamStatus() const { return status_; }
  // Why the first failed file operation failed (an errno, platform::kShortWrite, or
  // platform::kNotOpenForWriting for a write to a stream opened for reading); 0
  // when no file operation failed, also when the status was set for another reason.
  int ioError() const { return ioError_; }
  // Records a failure; the first one stays.
  void error(int status);

  // Ends the stream. A created file is put in place only when every write succeeded;
  // otherwise it is discarded and any old file stays as it was.
  void close();

  // Raw access for loaders and store(). While the status is nonzero reads deliver zeros
  // and writes are dropped; a read that runs past the end delivers the bytes that were
  // there and zeros for the rest.
  void read(std::span<uint8_t> out);
  // The next n bytes as read() gives them: in the stream's buffer where it holds them all,
  // otherwise read into `scratch` (at least n bytes). Valid until the next read.
  std::span<const uint8_t> readView(size_t n, std::span<uint8_t> scratch);
  // The bytes read ahead and not taken yet, which readView() gives without reading.
  size_t buffered() const { return status_ == kStreamOk ? bufferLen_ - bufferPos_ : 0; }
  void write(std::span<const uint8_t> data);
  uint8_t readByte();
  uint16_t readWord();
  int16_t readInt16();
  void writeByte(uint8_t value);
  void writeWord(uint16_t value);
  void writeInt16(int16_t value);

 private:
  platform::IoStatus open(platform::DataDir& dir, const std::string& name, Mode mode);
  // Reads what follows the buffer, as much of the rest of the file as kBufferLimit allows;
  // false, with the status set, at the end of the file or on a failure.
  bool refill();
  // Makes room for more bytes to wait, up to kBufferLimit in all.
  void grow();
  void flush();
  // Records a failed file operation and why it failed.
  void fileError(int status, platform::IoStatus cause);

  std::unique_ptr<platform::File> file_;              // kOpenExisting, kReadOnly
  std::unique_ptr<platform::ReplacingFile> newFile_;  // kCreate
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufferSize_ = 0;
  size_t bufferPos_ = 0;  // next byte to read, or bytes waiting to be written
  size_t bufferLen_ = 0;  // bytes read into the buffer
  int64_t filePos_ = 0;   // file offset of the buffer's start
  int status_ = kStreamOk;
  int ioError_ = 0;
  bool closed_ = false;
};

// Reads the one object a data file holds and closes the stream: the object when it was
// read whole and is a T, otherwise nullptr, the stream's status telling a failed read.
template <typename T>
std::unique_ptr<T> ReadObjectOf(ObjectStream& stream) {
  std::unique_ptr<Streamable> object = stream.getObject();
  stream.close();
  if (stream.streamStatus() != kStreamOk) return nullptr;
  T* wanted = dynamic_cast<T*>(object.get());
  if (wanted == nullptr) return nullptr;
  (void)object.release();
  return std::unique_ptr<T>(wanted);
}

}  // namespace pr2250
