// Rebuilding the frequency index from the record file and checking a loaded one against it.
#include "database/frequency_index.h"

#include <algorithm>
#include <vector>

namespace pr2250 {

std::unique_ptr<LongKeyCollection> NewFrequencyIndex() {
  return std::make_unique<LongKeyCollection>(kIndexInitialLimit, kIndexDelta, IndexEntry::kSize);
}

std::unique_ptr<LongKeyCollection> RebuildIndex(FrequencyRecordFile& file) {
  std::unique_ptr<LongKeyCollection> index = NewFrequencyIndex();
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  file.forEachRecord(records, [&](int32_t n, const FrequencyRecord& record) {
    // A refused entry (frequency already indexed, or no room) is simply dropped.
    (void)index->insert(IndexEntry::fromRecord(record, static_cast<int16_t>(n)).toItem());
  });
  return index;
}

bool IndexWellFormed(const LongKeyCollection& index) {
  if (index.itemSize() != IndexEntry::kSize || index.duplicates()) return false;
  for (int i = 1; i < index.count(); ++i) {
    if (LongKeyCollection::keyOf(index.itemAt(i - 1)) >=
        LongKeyCollection::keyOf(index.itemAt(i))) {
      return false;
    }
  }
  return true;
}

bool ReconcileIndex(LongKeyCollection& index, FrequencyRecordFile& file) {
  if (!IndexWellFormed(index)) return false;
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  std::vector<int32_t> frequencies;
  frequencies.reserve(static_cast<size_t>(records));
  file.forEachRecord(
      records, [&](int32_t, const FrequencyRecord& r) { frequencies.push_back(r.frequency()); });
  for (int i = 0; i < index.count(); ++i) {
    const IndexEntry e = IndexEntry::decodeFrom(index.itemAt(i));
    if (e.RecordNumber < 0 || e.RecordNumber >= records ||
        frequencies[static_cast<size_t>(e.RecordNumber)] != e.Frequency) {
      return false;
    }
  }
  for (int32_t n = 0; n < records && index.count() < kMaxCollectionSize; ++n) {
    const int32_t f = frequencies[static_cast<size_t>(n)];
    if (index.find(f).found) continue;
    const FrequencyRecord record = file.readRecord(n);
    (void)index.insert(IndexEntry::fromRecord(record, static_cast<int16_t>(n)).toItem());
  }
  return true;
}

}  // namespace pr2250
