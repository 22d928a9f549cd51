// SPDX-License-Identifier: GPL-3.0-or-later
// A data directory that fails on command, wrapped around another one: tests use it to
// reach the error paths of every file operation.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/system/data_dir.h"

namespace platform {

enum class FileOp {
  kOpen,
  kOpenReadOnly,
  kCreate,
  kReplace,
  kRemove,
  kFileSize,
  kRead,
  kWrite,
  kSize,
  kSync,
  kClose,
  kCommit,
  kSyncFolder
};

class FaultyDataDir : public DataDir {
 public:
  // `base` must outlive this directory and every file it opens.
  explicit FaultyDataDir(DataDir* base) : base_(base) {}

  // From now on `op` fails with `code` on files whose name matches `name` without regard
  // to case ("" matches every file), after `okCalls` more calls of it have succeeded.
  void failOn(FileOp op, int code, const std::string& name = "", int okCalls = 0);
  void heal() { faults_.clear(); }
  // How often `op` has been asked for (successful or not).
  int calls(FileOp op) const;

  IoStatus openExisting(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus openReadOnly(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus create(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus beginReplace(const std::string& name, std::unique_ptr<ReplacingFile>* file) override;
  IoStatus beginReplaceBeside(const std::string& name,
                              std::unique_ptr<ReplacingFile>* file) override;
  IoStatus remove(const std::string& name) override;
  IoStatus syncFolder(const std::string& name) override;
  IoStatus fileSize(const std::string& name, int64_t* bytes) override;
  bool exists(const std::string& name) override { return base_->exists(name); }

  // Counts the call and answers the injected failure, if one applies. Used by the files.
  IoStatus check(FileOp op, const std::string& name);

 private:
  struct Fault {
    int code;
    std::string name;
    int okCalls;
  };
  DataDir* base_;
  std::multimap<FileOp, Fault> faults_;
  std::map<FileOp, int> calls_;
};

}  // namespace platform
