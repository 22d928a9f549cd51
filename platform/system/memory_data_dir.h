// SPDX-License-Identifier: GPL-3.0-or-later
// A data directory held in memory, for tests, fuzzing and benchmarks: the same
// case-insensitive names and read-only rule as the real one, no disk.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/data_dir.h"

namespace platform {

class MemoryDataDir : public DataDir {
 public:
  IoStatus openExisting(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus openReadOnly(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus create(const std::string& name, std::unique_ptr<File>* file) override;
  IoStatus beginReplace(const std::string& name, std::unique_ptr<ReplacingFile>* file) override;
  IoStatus beginReplaceBeside(const std::string& name,
                              std::unique_ptr<ReplacingFile>* file) override;
  IoStatus remove(const std::string& name) override;
  IoStatus syncFolder(const std::string&) override { return {}; }
  IoStatus fileSize(const std::string& name, int64_t* bytes) override;
  bool exists(const std::string& name) override;

  // Puts a file in place (replacing one of the same name, whatever its case).
  void put(const std::string& name, std::vector<uint8_t> bytes, bool readOnly = false);
  // The contents of the file the name finds; empty when there is none.
  std::vector<uint8_t> contents(const std::string& name) const;

  struct Entry {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    bool readOnly = false;
  };

 private:
  // Keyed by the stored name; look-ups go through find().
  std::map<std::string, Entry> files_;
  std::map<std::string, Entry>::iterator find(const std::string& name);
  std::map<std::string, Entry>::const_iterator find(const std::string& name) const;
  friend class MemoryReplacingFile;
};

}  // namespace platform
