// SPDX-License-Identifier: GPL-3.0-or-later
// LISTFREQ.HRD, the master file of the frequency database: 121-byte FrequencyRecords
// addressed by record number, open for the whole run. Every failed positioning, read,
// write or size query ends the program with a run-time I/O error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "database/frequency_record.h"
#include "platform/system/data_dir.h"
#include "platform/system/record_file.h"

namespace pr2250 {

inline constexpr const char* kRecordFileName = "LISTFREQ.HRD";
// Index entries hold a signed 16-bit record number: records 0..32767 can be indexed.
inline constexpr int32_t kMaxRecords = 32768;

class FrequencyRecordFile {
 public:
  // Opens LISTFREQ.HRD in `dir` for reading and writing; a missing or read-only file
  // does not open.
  [[nodiscard]] static platform::IoStatus open(platform::DataDir& dir,
                                               std::unique_ptr<FrequencyRecordFile>* out);
  // Opens LISTFREQ.HRD for reading only, a read-only file too: for the tools that look at
  // a data set and change nothing. Any write to it is the run-time I/O error
  // platform::kNotOpenForWriting.
  [[nodiscard]] static platform::IoStatus openReadOnly(platform::DataDir& dir,
                                                       std::unique_ptr<FrequencyRecordFile>* out);

  int32_t recordCount();
  FrequencyRecord readRecord(int32_t n);
  // Record n, or none when it cannot be read; no run-time I/O error.
  std::optional<FrequencyRecord> tryReadRecord(int32_t n);
  // Overwrites record n, or appends it when n is recordCount(); the record is on the
  // disk when this returns.
  void writeRecord(int32_t n, const FrequencyRecord& record);
  // Appends the record and returns its number; -1 and nothing written when the file
  // already holds kMaxRecords records, since a further one could not be indexed.
  [[nodiscard]] int32_t append(const FrequencyRecord& record);
  // Appends the records in order, on the disk once this returns, and gives the number of
  // the first; -1 and nothing written when they would take the file past kMaxRecords.
  [[nodiscard]] int32_t appendAll(std::span<const FrequencyRecord> records);
  // Reads records 0..count-1 in order through one large buffer.
  void forEachRecord(int32_t count,
                     const std::function<void(int32_t n, const FrequencyRecord&)>& each);
  // Reads records 0..count-1 in order as forEachRecord does, but hands `each(n, bytes)`
  // each record's bytes in the file, undecoded, and stops reading when it returns false.
  template <typename Each>
  void forEachRecordBytes(int32_t count, Each&& each);
  // Every record's bytes, in record order, or why they could not be read; never a
  // run-time I/O error.
  [[nodiscard]] platform::IoStatus tryReadAll(std::vector<uint8_t>* records);
  void close();

 private:
  explicit FrequencyRecordFile(std::unique_ptr<platform::FixedRecordFile> file)
      : file_(std::move(file)) {}
  std::unique_ptr<platform::FixedRecordFile> file_;
};

template <typename Each>
void FrequencyRecordFile::forEachRecordBytes(int32_t count, Each&& each) {
  file_->readRuns(0, count, [&](int64_t first, std::span<const uint8_t> records) {
    auto n = static_cast<int32_t>(first);
    for (size_t at = 0; at < records.size(); at += FrequencyRecord::kSize, ++n) {
      if (!each(n, records.subspan(at).first<FrequencyRecord::kSize>())) return false;
    }
    return true;
  });
}

}  // namespace pr2250
