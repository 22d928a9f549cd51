// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a data directory the way the console's start-up does, without deleting or
// rewriting anything.
#include "dbtool/data_set.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "database/frequency_index.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "platform/system/io_failure.h"

namespace pr2250::dbtool {

std::string IoStatusText(platform::IoStatus status) {
  return platform::describeIoCode(status.code);
}

// The text for kNotRegularFile already says what is wrong with the file, so it goes without the
// "cannot be opened" prefix.
std::string OpenFailureText(platform::IoStatus status) {
  if (status.code == platform::kNotRegularFile) return IoStatusText(status);
  return "cannot be opened: " + IoStatusText(status);
}

namespace {

// Why FREQLIST.NDX gave no index.
std::string indexFailureText(const ObjectStream& stream) {
  // Only meaningful once a read from the stream has been tried. The cases go from a file that did
  // not open, through an I/O error while reading, to bytes that were read but gave no well-formed
  // index.
  const int error = stream.ioError();
  if (stream.streamStatus() == kStreamOpenFailed) {
    return error == ENOENT ? "none" : OpenFailureText({error});
  }
  if (error != 0) return "cannot be read (" + IoStatusText({error}) + ")";
  return "not a readable index";
}

}  // namespace

std::string RebuiltIndexText(const DataSet& set) {
  // An empty record file loses nothing by a rebuild.
  if (!set.indexRebuilt() || set.index().count() == 0) return "";
  // The records carry no scan marks to rebuild from, hence the warning.
  return std::string(kIndexFileName) + ": " + set.rebuildReason() +
         "; the index was rebuilt from " + kRecordFileName + ", no entry is marked for scanning";
}

// The steps build on each other: the record file must be open before the index is matched against
// it or rebuilt from it. An early return drops the half-filled set.
std::unique_ptr<DataSet> DataSet::read(platform::DataDir& dir, Access access, Catalogue catalogue,
                                       std::string* error) {
  const bool readOnly = access == Access::kReadOnly;
  std::unique_ptr<DataSet> set(new DataSet(dir));
  // The catalogue is only read, also for a set that is to be changed.
  set->modeCatalogue_ = ReadModeCatalogue(dir);
  // With kOptional the set goes on with a null catalogue, which callers of modeCatalogue() have to
  // expect.
  if (set->modeCatalogue_ == nullptr && catalogue == Catalogue::kRequired) {
    *error = std::string(kModeCatalogueFileName) +
             ": missing or not a readable mode catalogue (try: pr2250rc-db check)";
    return nullptr;
  }
  if (platform::IoStatus s = readOnly ? FrequencyRecordFile::openReadOnly(dir, &set->file_)
                                      : FrequencyRecordFile::open(dir, &set->file_);
      !s.ok()) {
    *error = std::string(kRecordFileName) + ": " + OpenFailureText(s);
    return nullptr;
  }

  ObjectStream stream(dir, kIndexFileName,
                      readOnly ? ObjectStream::Mode::kReadOnly : ObjectStream::Mode::kOpenExisting);
  std::unique_ptr<LongKeyCollection> loaded = ReadObjectOf<LongKeyCollection>(stream);
  // A collection that loads but is not well formed is dropped, leaving index_ null as if nothing
  // had been read.
  if (loaded != nullptr && IndexWellFormed(*loaded)) {
    set->index_ = std::move(loaded);
    if (set->index_->delta() <= 0) set->index_->setDelta(kIndexDelta);
  }
  // Two ways lead to a rebuild: no usable index, or one that does not fit the records. The null
  // test must come first, as the index is dereferenced after it.
  if (!set->index_ || !ReconcileIndex(*set->index_, *set->file_)) {
    // The reason and the I/O flag are both worked out from whether index_ is null, so they must be
    // set before the rebuilt index takes its place.
    set->rebuildReason_ =
        set->index_ ? "does not match " + std::string(kRecordFileName) : indexFailureText(stream);
    set->indexReadFailed_ = !set->index_ && stream.ioError() != 0 && stream.ioError() != ENOENT;
    set->index_ = RebuildIndex(*set->file_);
    set->indexRebuilt_ = true;
  }

  // The cap bounds the memory used, however long the file is.
  const int32_t count = std::min(set->file_->recordCount(), kMaxRecords);
  set->records_.reserve(static_cast<size_t>(count));
  set->file_->forEachRecord(count,
                            [&](int32_t, const FrequencyRecord& r) { set->records_.push_back(r); });
  int64_t bytes = 0;
  if (dir.fileSize(kRecordFileName, &bytes).ok()) {
    // The division drops an incomplete record at the end. This count is not capped, so it can
    // exceed records().size(); if the size cannot be had, the capped count stands in.
    set->recordCount_ = bytes / static_cast<int64_t>(FrequencyRecord::kSize);
  } else {
    set->recordCount_ = count;
  }
  return set;
}

// Returns a copy, so changing it does not alter the index. `position` must be one the index holds.
IndexEntry DataSet::entryAt(int position) const { return *index_->itemAt(position); }

}  // namespace pr2250::dbtool
