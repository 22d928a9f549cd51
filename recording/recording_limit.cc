// SPDX-License-Identifier: GPL-3.0-or-later
// Lists the recordings folder and chooses what goes when it is full.
#include "recording/recording_limit.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "recording/recording_name.h"

namespace pr2250 {

// Finds the recordings in a folder by their names and deletes the earliest until those left, plus
// the bytes about to be written, fit the limit. The folder is read when a RecordingLimit is built
// and again on rescan(); between those, makeRoom() and setSize() work on files_ alone. So a writer
// calls makeRoom() before it writes and setSize() after, or the growth goes uncounted. Sorting by
// name sorts by start, as names open with a fixed-width UTC stamp.
std::vector<RecordingFile> listRecordings(const std::string& folder) {
  std::vector<RecordingFile> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // is_regular_file() follows links, so links are turned away separately; otherwise a
    // recording's bytes would count twice.
    if (!recordingStart(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    const auto bytes = entry.file_size(ec);
    if (ec) continue;
    files.push_back({name, int64_t(bytes)});
  }
  std::sort(files.begin(), files.end(),
            [](const RecordingFile& a, const RecordingFile& b) { return a.name < b.name; });
  return files;
}

std::vector<std::string> recordingsToDelete(std::vector<RecordingFile> files,
                                            const std::string& keep, int64_t incomingBytes,
                                            int64_t limitBytes) {
  std::sort(files.begin(), files.end(),
            [](const RecordingFile& a, const RecordingFile& b) { return a.name < b.name; });
  int64_t total = incomingBytes;
  for (const auto& f : files) total += f.bytes;
  std::vector<std::string> chosen;
  for (const auto& f : files) {
    // With files of 10, 20 and 30 bytes, the last kept, 11 incoming and a limit of 60, the total
    // goes 71, 61, 41 and two are chosen.
    if (total <= limitBytes) break;
    if (f.name == keep) continue;
    chosen.push_back(f.name);
    total -= f.bytes;
  }
  return chosen;
}

RecordingLimit::RecordingLimit(std::string folder, int64_t limitBytes)
    : folder_(std::move(folder)), limitBytes_(limitBytes) {
  rescan();
}

void RecordingLimit::rescan() { files_ = listRecordings(folder_); }

std::vector<std::string> RecordingLimit::makeRoom(const std::string& current,
                                                  int64_t incomingBytes) {
  std::vector<std::string> deleted;
  // The names were chosen from a copy of files_, so erasing from it does not disturb this loop.
  for (const auto& name : recordingsToDelete(files_, current, incomingBytes, limitBytes_)) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(folder_) / name, ec);
    // One that cannot be removed still fills the folder; it stays counted.
    if (ec) continue;
    deleted.push_back(name);
    std::erase_if(files_, [&](const RecordingFile& f) { return f.name == name; });
  }
  return deleted;
}

void RecordingLimit::setSize(const std::string& current, int64_t bytes) {
  const auto it = std::find_if(files_.begin(), files_.end(),
                               [&](const RecordingFile& f) { return f.name == current; });
  if (it != files_.end()) {
    it->bytes = bytes;
  } else {
    // Appended whatever its name; recordingsToDelete() sorts its own copy.
    files_.push_back({current, bytes});
  }
}

}  // namespace pr2250
