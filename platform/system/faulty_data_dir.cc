// SPDX-License-Identifier: GPL-3.0-or-later
// Failure injection for data files: every call passes check() before the real one.
#include "platform/system/faulty_data_dir.h"

#include <strings.h>

#include <utility>

namespace platform {
namespace {

// Wraps a file of the base directory; `Base` is File or ReplacingFile.
template <typename Base>
class FaultyFile : public Base {
 public:
  FaultyFile(FaultyDataDir* dir, std::string name, std::unique_ptr<Base> file)
      : dir_(dir), name_(std::move(name)), file_(std::move(file)) {}

  // `*got` is zeroed before the check, so after an injected failure the caller sees no bytes read
  // instead of a stale count.
  IoStatus readAt(int64_t offset, std::span<uint8_t> out, size_t* got) override {
    *got = 0;
    if (IoStatus s = dir_->check(FileOp::kRead, name_); !s.ok()) return s;
    return file_->readAt(offset, out, got);
  }
  IoStatus writeAt(int64_t offset, std::span<const uint8_t> data) override {
    if (IoStatus s = dir_->check(FileOp::kWrite, name_); !s.ok()) return s;
    return file_->writeAt(offset, data);
  }
  IoStatus size(int64_t* bytes) override {
    if (IoStatus s = dir_->check(FileOp::kSize, name_); !s.ok()) return s;
    return file_->size(bytes);
  }
  IoStatus sync() override {
    if (IoStatus s = dir_->check(FileOp::kSync, name_); !s.ok()) return s;
    return file_->sync();
  }
  // An injected failure returns before the inner close, so the wrapped file stays open and a later
  // close() can still succeed.
  IoStatus close() override {
    if (IoStatus s = dir_->check(FileOp::kClose, name_); !s.ok()) return s;
    return file_->close();
  }

 protected:
  // Not owned. Faults are looked up here on each call, so failOn() and heal() also act on files
  // that are already open.
  FaultyDataDir* dir_;
  std::string name_;
  std::unique_ptr<Base> file_;
};

class FaultyReplacingFile : public FaultyFile<ReplacingFile> {
 public:
  using FaultyFile::FaultyFile;
  // An injected failure stops before the inner commit, so the replacement is not put in place.
  IoStatus commit() override {
    if (IoStatus s = dir_->check(FileOp::kCommit, name_); !s.ok()) return s;
    return file_->commit();
  }
};

}  // namespace

// Adds to the faults already set instead of replacing them. Several for one operation are kept in
// the order they were added, and check() tries them in that order.
void FaultyDataDir::failOn(FileOp op, int code, const std::string& name, int okCalls) {
  faults_.emplace(op, Fault{code, name, okCalls});
}

// Looks up with find(), because operator[] would insert an entry and cannot be used in a const
// method.
int FaultyDataDir::calls(FileOp op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

// The call is counted before any fault is looked at, so refused calls count too. With `okCalls` 1,
// the first matching call lowers it to 0 and passes, and the second gets the code.
IoStatus FaultyDataDir::check(FileOp op, const std::string& name) {
  ++calls_[op];
  auto [first, last] = faults_.equal_range(op);
  for (auto it = first; it != last; ++it) {
    Fault& f = it->second;
    // A fault for another file is skipped before its countdown, so calls on other files do not use
    // up its `okCalls`.
    if (!f.name.empty() && ::strcasecmp(f.name.c_str(), name.c_str()) != 0) continue;
    if (f.okCalls > 0) {
      // The search goes on after a countdown, so one call can lower several faults and still be
      // failed by a later one that has reached 0.
      --f.okCalls;
      continue;
    }
    // The fault stays in the map, so matching calls keep failing until heal().
    return {f.code};
  }
  return {};
}

IoStatus FaultyDataDir::openExisting(const std::string& name, std::unique_ptr<File>* file) {
  // Checking first means an injected failure leaves both the base directory and `*file` untouched.
  if (IoStatus s = check(FileOp::kOpen, name); !s.ok()) return s;
  std::unique_ptr<File> inner;
  // The base's own errors pass through unchanged, and only a file that really opened is wrapped.
  if (IoStatus s = base_->openExisting(name, &inner); !s.ok()) return s;
  *file = std::make_unique<FaultyFile<File>>(this, name, std::move(inner));
  return {};
}

IoStatus FaultyDataDir::openReadOnly(const std::string& name, std::unique_ptr<File>* file) {
  if (IoStatus s = check(FileOp::kOpenReadOnly, name); !s.ok()) return s;
  std::unique_ptr<File> inner;
  if (IoStatus s = base_->openReadOnly(name, &inner); !s.ok()) return s;
  *file = std::make_unique<FaultyFile<File>>(this, name, std::move(inner));
  return {};
}

IoStatus FaultyDataDir::create(const std::string& name, std::unique_ptr<File>* file) {
  // The check must come before the base call, since creating an existing file would empty it.
  if (IoStatus s = check(FileOp::kCreate, name); !s.ok()) return s;
  std::unique_ptr<File> inner;
  if (IoStatus s = base_->create(name, &inner); !s.ok()) return s;
  *file = std::make_unique<FaultyFile<File>>(this, name, std::move(inner));
  return {};
}

IoStatus FaultyDataDir::beginReplace(const std::string& name,
                                     std::unique_ptr<ReplacingFile>* file) {
  if (IoStatus s = check(FileOp::kReplace, name); !s.ok()) return s;
  std::unique_ptr<ReplacingFile> inner;
  if (IoStatus s = base_->beginReplace(name, &inner); !s.ok()) return s;
  *file = std::make_unique<FaultyReplacingFile>(this, name, std::move(inner));
  return {};
}

IoStatus FaultyDataDir::beginReplaceBeside(const std::string& name,
                                           std::unique_ptr<ReplacingFile>* file) {
  // Shares kReplace with beginReplace(), so one fault or one count covers both ways of replacing.
  if (IoStatus s = check(FileOp::kReplace, name); !s.ok()) return s;
  std::unique_ptr<ReplacingFile> inner;
  if (IoStatus s = base_->beginReplaceBeside(name, &inner); !s.ok()) return s;
  *file = std::make_unique<FaultyReplacingFile>(this, name, std::move(inner));
  return {};
}

IoStatus FaultyDataDir::syncFolder(const std::string& name) {
  if (IoStatus s = check(FileOp::kSyncFolder, name); !s.ok()) return s;
  return base_->syncFolder(name);
}

IoStatus FaultyDataDir::remove(const std::string& name) {
  if (IoStatus s = check(FileOp::kRemove, name); !s.ok()) return s;
  return base_->remove(name);
}

IoStatus FaultyDataDir::fileSize(const std::string& name, int64_t* bytes) {
  if (IoStatus s = check(FileOp::kFileSize, name); !s.ok()) return s;
  return base_->fileSize(name, bytes);
}

}  // namespace platform
