// SPDX-License-Identifier: GPL-3.0-or-later
// Loading, checking, rebuilding and saving the frequency index around the record file.
#include "database/data_files.h"

#include <cerrno>
#include <memory>
#include <string>

#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "platform/system/io_failure.h"

namespace pr2250 {

bool DataFiles::loadModeCatalogue() {
  database_.ModeCatalogue = LoadModeCatalogue(dir_);
  return database_.ModeCatalogue != nullptr;
}

// Consumes the index file: once the index is in memory the file goes, so a run that ends before
// saveIndex() leaves none behind and the next start rebuilds.
bool DataFiles::loadIndex() {
  ObjectStream stream(dir_, kIndexFileName, ObjectStream::Mode::kOpenExisting);
  std::unique_ptr<LongKeyCollection> index = ReadObjectOf<LongKeyCollection>(stream);
  if (index == nullptr || !IndexWellFormed(*index)) {
    rebuildPending_ = true;
    database_.FrequencyIndex.reset();
    return false;
  }
  // Emptying is tried only after the removal fails, and the code raised is the removal's, not that
  // of the failed emptying.
  if (platform::IoStatus s = dir_.remove(kIndexFileName); !s.ok() && !emptyIndexFile()) {
    platform::RaiseIoFailure({kIndexFileName, s.code});
  }
  // An index that cannot grow would leave every new record out of it.
  if (index->delta() <= 0) index->setDelta(kIndexDelta);
  database_.FrequencyIndex = std::move(index);
  return true;
}

bool DataFiles::emptyIndexFile() {
  std::unique_ptr<platform::File> file;
  return dir_.create(kIndexFileName, &file).ok() && file->sync().ok() && file->close().ok();
}

bool DataFiles::openRecordFile() {
  if (!FrequencyRecordFile::open(dir_, &database_.RecordFile).ok()) return false;
  database_.RecordFolder = &dir_;
  // The order matters: the null test guards the dereference. ReconcileIndex may also add entries:
  // with records 0 and 1 indexed and a new frequency in record 2, it adds that one and keeps the
  // scan marks, which a rebuild resets to 0.
  if (rebuildPending_ || !database_.FrequencyIndex ||
      !ReconcileIndex(*database_.FrequencyIndex, *database_.RecordFile)) {
    database_.FrequencyIndex = RebuildIndex(*database_.RecordFile);
    rebuilt_ = true;
  }
  rebuildPending_ = false;
  return true;
}

platform::IoStatus DataFiles::saveIndex() {
  if (!database_.FrequencyIndex) {
    (void)dir_.remove(kIndexFileName);
    return {};
  }
  ObjectStream stream(dir_, kIndexFileName, ObjectStream::Mode::kCreate);
  stream.putObject(database_.FrequencyIndex.get());
  // Closed before the status is read, so that a failure while closing counts too.
  stream.close();
  if (stream.streamStatus() == kStreamOk) return {};
  // A stream can fail without an I/O code; returning 0 would pass for success.
  return {stream.ioError() != 0 ? stream.ioError() : EIO};
}

std::string DescribeIndexSaveFailure(platform::IoStatus status) {
  return std::string(kIndexFileName) + ": the index could not be saved (" +
         platform::describeIoCode(status.code) + "); the next start rebuilds it";
}

void DataFiles::closeRecordFile() {
  if (!database_.RecordFile) return;
  database_.RecordFolder = nullptr;
  // Moved out first, so RecordFile is already null if close() raises, and a second call does
  // nothing.
  std::unique_ptr<FrequencyRecordFile> file = std::move(database_.RecordFile);
  file->close();
}

}  // namespace pr2250
