// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and removing the rows' recordings.
#include "heard/heard_recordings.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "recording/recording_name.h"

namespace pr2250 {
namespace {

// The folder a recording was made in, for a log in `dataFolder`; none when the row names
// one that is not absolute.
std::optional<std::string> recordingFolder(const std::string& dataFolder,
                                           const std::optional<std::string>& named) {
  if (!named) return dataFolder + "/heard";
  if (!named->starts_with('/')) return std::nullopt;
  return *named;
}

}  // namespace

RecordingsRemoved removeRecordings(const std::string& dataFolder,
                                   const std::vector<HeardRecording>& recordings) {
  std::map<std::optional<std::string>, std::vector<std::string>> byFolder;
  for (const HeardRecording& r : recordings) byFolder[r.folder].push_back(r.name);
  RecordingsRemoved result;
  for (const auto& [named, names] : byFolder) {
    const std::optional<std::string> folder = recordingFolder(dataFolder, named);
    const int dir = folder ? ::open(folder->c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | (named ? 0 : O_NOFOLLOW))
                           : -1;
    for (const std::string& name : names) {
      if (dir >= 0 && isRecordingFileName(name) && ::unlinkat(dir, name.c_str(), 0) == 0) {
        ++result.removed;
      } else {
        ++result.missing;
      }
    }
    if (dir >= 0) ::close(dir);
  }
  return result;
}

}  // namespace pr2250
