// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings folder's size limit: the oldest recordings go first when the folder
// would pass it. Only files named as recordings are counted or ever deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pr2250 {

struct RecordingFile {
  std::string name;  // within the folder
  int64_t bytes = 0;
  friend bool operator==(const RecordingFile&, const RecordingFile&) = default;
};

// The recordings in `folder` (regular files named as recordings), oldest first.
std::vector<RecordingFile> listRecordings(const std::string& folder);

// Which of `files` to delete, oldest first, so that they and `incomingBytes` more fit in
// `limitBytes`; `keep` (the recording being written) is counted but never chosen.
std::vector<std::string> recordingsToDelete(std::vector<RecordingFile> files,
                                            const std::string& keep, int64_t incomingBytes,
                                            int64_t limitBytes);

// Keeps a folder's total in memory between listings, so that each write need not list it.
class RecordingLimit {
 public:
  RecordingLimit(std::string folder, int64_t limitBytes);
  // Lists the folder afresh (others may have removed recordings).
  void rescan();
  // Makes room for `incomingBytes` more in `current`, deleting the oldest others.
  // Returns the names deleted.
  std::vector<std::string> makeRoom(const std::string& current, int64_t incomingBytes);
  // `current` now holds `bytes`.
  void setSize(const std::string& current, int64_t bytes);

 private:
  std::string folder_;
  int64_t limitBytes_;
  std::vector<RecordingFile> files_;  // oldest first
};

}  // namespace pr2250
