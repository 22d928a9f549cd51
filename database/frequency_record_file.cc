// SPDX-License-Identifier: GPL-3.0-or-later
// Record access on LISTFREQ.HRD through the fixed-size record file.
#include "database/frequency_record_file.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pr2250 {

// FrequencyRecord values are translated to and from the blocks of a fixed-size record file, which
// does the positioning and the I/O. Both open functions hand out an object only on success. Record
// numbers count from zero, so an append is a write at recordCount(), and the try functions report
// failure through their return value.
platform::IoStatus FrequencyRecordFile::open(platform::DataDir& dir,
                                             std::unique_ptr<FrequencyRecordFile>* out) {
  std::unique_ptr<platform::FixedRecordFile> file;
  if (platform::IoStatus s =
          platform::FixedRecordFile::open(dir, kRecordFileName, FrequencyRecord::kSize, &file);
      !s.ok()) {
    // `*out` is untouched on this path, so an object the caller already held stays in place.
    return s;
  }
  // The constructor is private, which rules out std::make_unique here.
  out->reset(new FrequencyRecordFile(std::move(file)));
  return {};
}

platform::IoStatus FrequencyRecordFile::openReadOnly(platform::DataDir& dir,
                                                     std::unique_ptr<FrequencyRecordFile>* out) {
  std::unique_ptr<platform::FixedRecordFile> file;
  if (platform::IoStatus s = platform::FixedRecordFile::openReadOnly(dir, kRecordFileName,
                                                                     FrequencyRecord::kSize, &file);
      !s.ok()) {
    return s;
  }
  out->reset(new FrequencyRecordFile(std::move(file)));
  return {};
}

int32_t FrequencyRecordFile::recordCount() {
  // Beyond 2^31 records the count is of no use anyway; it is capped to stay an int32.
  return static_cast<int32_t>(std::min<int64_t>(file_->recordCount(), INT32_MAX));
}

FrequencyRecord FrequencyRecordFile::readRecord(int32_t n) {
  std::array<uint8_t, FrequencyRecord::kSize> bytes;
  file_->read(n, bytes);
  return FrequencyRecord::decode(bytes);
}

std::optional<FrequencyRecord> FrequencyRecordFile::tryReadRecord(int32_t n) {
  std::array<uint8_t, FrequencyRecord::kSize> bytes;
  // The status is reduced to none, so the caller does not learn why the read failed.
  if (!file_->tryRead(n, bytes).ok()) return std::nullopt;
  return FrequencyRecord::decode(bytes);
}

void FrequencyRecordFile::writeRecord(int32_t n, const FrequencyRecord& record) {
  file_->write(n, record.encode());
}

int32_t FrequencyRecordFile::append(const FrequencyRecord& record) {
  const int32_t n = recordCount();
  // With 32767 records the new one becomes number 32767, the largest an int16_t holds; with 32768
  // it is refused.
  if (n >= kMaxRecords) return -1;
  writeRecord(n, record);
  return n;
}

int32_t FrequencyRecordFile::appendAll(std::span<const FrequencyRecord> records) {
  const int32_t n = recordCount();
  // Summed in 64 bits so that a huge span cannot overflow: 32760 + 8 is accepted, 32760 + 9 is
  // refused.
  if (static_cast<int64_t>(n) + static_cast<int64_t>(records.size()) > kMaxRecords) return -1;
  std::vector<uint8_t> bytes(records.size() * FrequencyRecord::kSize);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].encode(std::span<uint8_t, FrequencyRecord::kSize>(
        bytes.data() + i * FrequencyRecord::kSize, FrequencyRecord::kSize));
  }
  // The records are encoded into one contiguous block first, so they go out in a single run
  // instead of one write each.
  file_->writeRun(n, bytes);
  return n;
}

void FrequencyRecordFile::forEachRecord(
    int32_t count, const std::function<void(int32_t n, const FrequencyRecord&)>& each) {
  file_->readSequential(0, count, [&](int64_t n, std::span<const uint8_t> bytes) {
    // The decoded record is a temporary, so `each` must copy whatever it wants to keep after it
    // returns.
    each(static_cast<int32_t>(n), FrequencyRecord::decode(bytes.first<FrequencyRecord::kSize>()));
  });
}

platform::IoStatus FrequencyRecordFile::tryReadAll(std::vector<uint8_t>* records) {
  return file_->tryReadAll(records);
}

void FrequencyRecordFile::close() { file_->close(); }

}  // namespace pr2250
