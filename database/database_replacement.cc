// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered replacement of the record file and the index.
#include "database/database_replacement.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/object_stream.h"
#include "platform/system/held_signals.h"
#include "platform/system/io_failure.h"

namespace pr2250 {
namespace {

using Stage = DatabaseReplacement::Stage;

// The name the new records are written under (platform::kReplacementSuffix).
constexpr const char* kNewRecordFileName = "LISTFREQ.HRD.new";

DatabaseReplacement failed(Stage stage, const char* file, platform::IoStatus status) {
  DatabaseReplacement result;
  result.stage = stage;
  result.file = file;
  result.status = status;
  return result;
}

std::vector<uint8_t> encodeAll(std::span<const FrequencyRecord> records) {
  std::vector<uint8_t> bytes(records.size() * FrequencyRecord::kSize);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].encode(std::span<uint8_t, FrequencyRecord::kSize>(
        bytes.data() + i * FrequencyRecord::kSize, FrequencyRecord::kSize));
  }
  return bytes;
}

platform::IoStatus writeIndex(platform::DataDir& dir, const LongKeyCollection& index) {
  ObjectStream stream(dir, kIndexFileName, ObjectStream::Mode::kCreate);
  stream.putObject(&index);
  stream.close();
  if (stream.streamStatus() != kStreamOk) {
    return {stream.ioError() != 0 ? stream.ioError() : EIO};
  }
  const platform::IoStatus synced = dir.syncFolder(kIndexFileName);
  // An index whose name may not survive a crash is taken away again, so that the
  // failure leaves one known state: no index, rebuilt at the next start.
  if (!synced.ok()) (void)dir.remove(kIndexFileName);
  return synced;
}

}  // namespace

DatabaseReplacement ReplaceDatabaseFiles(platform::DataDir& dir,
                                         std::span<const FrequencyRecord> records,
                                         const LongKeyCollection& index) {
  // A request to end that comes between the removal of the old index and the new one in
  // place would leave no index: it waits until both files are in place.
  const platform::HeldTerminationSignals held;
  std::unique_ptr<platform::ReplacingFile> file;
  if (platform::IoStatus s = dir.beginReplaceBeside(kRecordFileName, &file); !s.ok()) {
    return failed(Stage::kUnchanged, kNewRecordFileName, s);
  }
  const std::vector<uint8_t> bytes = encodeAll(records);
  if (platform::IoStatus s = file->writeAt(0, bytes); !s.ok()) {
    return failed(Stage::kUnchanged, kRecordFileName, s);
  }
  if (platform::IoStatus s = file->sync(); !s.ok()) {
    return failed(Stage::kUnchanged, kRecordFileName, s);
  }
  // The old index must be gone from the disk before the new records are there: it
  // would point into them with the old modes and record numbers.
  if (platform::IoStatus s = dir.remove(kIndexFileName); !s.ok() && s.code != ENOENT) {
    return failed(Stage::kUnchanged, kIndexFileName, s);
  }
  if (platform::IoStatus s = dir.syncFolder(kIndexFileName); !s.ok()) {
    return failed(Stage::kUnchanged, kIndexFileName, s);
  }
  if (platform::IoStatus s = file->commit(); !s.ok()) {
    return failed(Stage::kUnchanged, kRecordFileName, s);
  }
  if (platform::IoStatus s = dir.syncFolder(kRecordFileName); !s.ok()) {
    return failed(Stage::kRecordsOnly, kRecordFileName, s);
  }
  if (platform::IoStatus s = writeIndex(dir, index); !s.ok()) {
    return failed(Stage::kRecordsOnly, kIndexFileName, s);
  }
  DatabaseReplacement done;
  done.stage = Stage::kComplete;
  return done;
}

std::string DescribeDatabaseReplacement(const DatabaseReplacement& result) {
  const std::string why = platform::describeIoFailure({result.file, result.status.code});
  switch (result.stage) {
    case Stage::kUnchanged:
      return why + "; nothing changed, the database is as it was";
    case Stage::kRecordsOnly:
      return why +
             "; the new records are in place, the index is not: the console rebuilds it "
             "at its next start";
    case Stage::kComplete:
      break;
  }
  return {};
}

}  // namespace pr2250
