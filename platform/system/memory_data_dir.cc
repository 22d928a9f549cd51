// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory data directory: files are shared byte vectors.
#include "platform/system/memory_data_dir.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// An open file shares its bytes with the directory entry and keeps them alive after the entry is
// removed or replaced. A null `bytes_` means closed, and calls then answer EBADF.
class MemoryFile : public File {
 public:
  // `writable` false: opened for reading only, writes fail with EBADF as on a real file.
  explicit MemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes, bool writable = true)
      : bytes_(std::move(bytes)), writable_(writable) {}

  IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    if (!bytes_) return {EBADF};
    if (offset < 0) return {EINVAL};
    const auto size = static_cast<int64_t>(bytes_->size());
    // Reading at or past the end succeeds with 0 bytes. A read that crosses the end is cut short:
    // 4 bytes asked at offset 8 of a 10-byte file give 2.
    if (offset >= size) return {};
    *got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(out.size()), size - offset));
    std::memcpy(out.data(), bytes_->data() + offset, *got);
    return {};
  }

  IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) override {
    if (!bytes_ || !writable_) return {EBADF};
    if (offset < 0) return {EINVAL};
    const size_t end = static_cast<size_t>(offset) + data.size();
    // Writing past the end grows the file and fills the gap with zeros: 2 bytes at offset 5 of a
    // 3-byte file make it 7 long, with bytes 3 and 4 zero.
    if (bytes_->size() < end) bytes_->resize(end);
    // An empty span may have a null data pointer, which memcpy() must not be given.
    if (!data.empty()) std::memcpy(bytes_->data() + offset, data.data(), data.size());
    return {};
  }

  IoStatus size(int64_t* bytes) override {
    if (!bytes_) return {EBADF};
    *bytes = static_cast<int64_t>(bytes_->size());
    return {};
  }

  IoStatus sync() override { return bytes_ ? IoStatus{} : IoStatus{EBADF}; }

  IoStatus close() override {
    if (!bytes_) return {EBADF};
    // Drops only this file's reference; the directory entry and other open files keep the bytes.
    bytes_.reset();
    return {};
  }

 private:
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  bool writable_;
};

}  // namespace

// Collects the new contents in a buffer of its own that the directory does not see until commit().
// Destroyed without a commit, it leaves the old file as it was. It is outside the unnamed
// namespace so that the header's friend declaration names this class.
class MemoryReplacingFile : public ReplacingFile {
 public:
  MemoryReplacingFile(MemoryDataDir* dir, std::string name)
      : dir_(dir),
        name_(std::move(name)),
        bytes_(std::make_shared<std::vector<uint8_t>>()),
        file_(bytes_) {}

  IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) override {
    return file_.readAt(offset, out, got);
  }
  IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) override {
    return file_.writeAt(offset, data);
  }
  IoStatus size(int64_t* bytes) override { return file_.size(bytes); }
  IoStatus sync() override { return file_.sync(); }
  IoStatus close() override { return file_.close(); }

  IoStatus commit() override {
    // Closing first means a second commit(), or one after close(), returns EBADF and leaves the
    // directory alone.
    if (IoStatus s = file_.close(); !s.ok()) return s;
    auto it = dir_->find(name_);
    // Keeps the spelling already stored: replacing "LOG" under the name "log" leaves one entry,
    // "LOG".
    const std::string stored = it == dir_->files_.end() ? name_ : it->first;
    // Files opened earlier keep the old vector, since the entry is pointed at a new one.
    dir_->files_[stored] = {bytes_, false};
    return {};
  }

 private:
  MemoryDataDir* dir_;
  std::string name_;
  // Must be declared before `file_`, which is constructed from it. This second reference also
  // keeps the bytes for commit() after `file_` has been closed.
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  MemoryFile file_;
};

// An exact match wins. Otherwise the first entry in key order that differs only in case is taken,
// by a linear scan.
std::map<std::string, MemoryDataDir::Entry>::iterator MemoryDataDir::find(const std::string& name) {
  auto it = files_.find(name);
  if (it != files_.end()) return it;
  return std::find_if(files_.begin(), files_.end(), [&](const auto& f) {
    return ::strcasecmp(f.first.c_str(), name.c_str()) == 0;
  });
}

std::map<std::string, MemoryDataDir::Entry>::const_iterator MemoryDataDir::find(
    const std::string& name) const {
  // The cast is sound because the other overload changes nothing in the map.
  return const_cast<MemoryDataDir*>(this)->find(name);
}

IoStatus MemoryDataDir::openExisting(const std::string& name, std::unique_ptr<File>* file) {
  auto it = find(name);
  if (it == files_.end()) return {ENOENT};
  if (it->second.readOnly) return {EACCES};
  *file = std::make_unique<MemoryFile>(it->second.bytes);
  return {};
}

IoStatus MemoryDataDir::openReadOnly(const std::string& name, std::unique_ptr<File>* file) {
  auto it = find(name);
  if (it == files_.end()) return {ENOENT};
  *file = std::make_unique<MemoryFile>(it->second.bytes, /*writable=*/false);
  return {};
}

IoStatus MemoryDataDir::create(const std::string& name, std::unique_ptr<File>* file) {
  auto it = find(name);
  if (it != files_.end() && it->second.readOnly) return {EACCES};
  if (it == files_.end()) it = files_.emplace(name, Entry{}).first;
  // A fresh vector instead of clearing the old one, so files already open on the entry keep their
  // contents.
  it->second.bytes = std::make_shared<std::vector<uint8_t>>();
  *file = std::make_unique<MemoryFile>(it->second.bytes);
  return {};
}

IoStatus MemoryDataDir::beginReplace(const std::string& name,
                                     std::unique_ptr<ReplacingFile>* file) {
  auto it = find(name);
  // Refused at the start, before anything is written. For a new name no entry appears until the
  // commit.
  if (it != files_.end() && it->second.readOnly) return {EACCES};
  *file = std::make_unique<MemoryReplacingFile>(this, name);
  return {};
}

IoStatus MemoryDataDir::beginReplaceBeside(const std::string& name,
                                           std::unique_ptr<ReplacingFile>* file) {
  return beginReplace(name, file);
}

IoStatus MemoryDataDir::remove(const std::string& name) {
  auto it = find(name);
  if (it == files_.end()) return {ENOENT};
  if (it->second.readOnly) return {EACCES};
  files_.erase(it);
  return {};
}

IoStatus MemoryDataDir::fileSize(const std::string& name, int64_t* bytes) {
  auto it = find(name);
  if (it == files_.end()) return {ENOENT};
  *bytes = static_cast<int64_t>(it->second.bytes->size());
  return {};
}

bool MemoryDataDir::exists(const std::string& name) { return find(name) != files_.end(); }

void MemoryDataDir::put(const std::string& name, std::vector<uint8_t> bytes, bool readOnly) {
  auto it = find(name);
  // The new spelling becomes the key, so the old entry has to go: putting "a" over "A" would
  // otherwise leave both.
  if (it != files_.end()) files_.erase(it);
  files_[name] = {std::make_shared<std::vector<uint8_t>>(std::move(bytes)), readOnly};
}

std::vector<uint8_t> MemoryDataDir::contents(const std::string& name) const {
  auto it = find(name);
  return it == files_.end() ? std::vector<uint8_t>{} : *it->second.bytes;
}

}  // namespace platform
