// Rebuilding the frequency index from the record file and checking a loaded one against it.
#include "database/frequency_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace pr2250 {

std::unique_ptr<LongKeyCollection> NewFrequencyIndex() {
  return std::make_unique<LongKeyCollection>(kIndexInitialLimit, kIndexDelta, IndexEntry::kSize);
}

namespace {

// The frequencies a rebuild has indexed so far: open addressing in a table at most half
// full, so that a look-up costs one or two probes.
class FrequencySet {
 public:
  explicit FrequencySet(size_t most)
      : slots_(std::bit_ceil(std::max<size_t>(2 * most, 2)), kEmpty) {}

  bool contains(int32_t frequency) const { return slots_[find(frequency)] != kEmpty; }
  void insert(int32_t frequency) { slots_[find(frequency)] = frequency; }

 private:
  static constexpr int64_t kEmpty = INT64_MIN;  // no frequency, which are 32-bit

  // The slot that holds `frequency`, or the empty one where it belongs.
  size_t find(int32_t frequency) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = (static_cast<uint32_t>(frequency) * 2654435761u) & mask;
    while (slots_[slot] != kEmpty && slots_[slot] != frequency) slot = (slot + 1) & mask;
    return slot;
  }

  std::vector<int64_t> slots_;
};

// A frequency and a position in one number that sorts by frequency, then position.
uint64_t SortKey(int32_t frequency, size_t position) {
  const uint32_t biased = static_cast<uint32_t>(frequency) ^ 0x80000000u;
  return (static_cast<uint64_t>(biased) << 32) | static_cast<uint32_t>(position);
}
size_t PositionOf(uint64_t sortKey) { return static_cast<size_t>(sortKey & 0xFFFFFFFFu); }

}  // namespace

std::unique_ptr<LongKeyCollection> RebuildIndex(FrequencyRecordFile& file) {
  std::unique_ptr<LongKeyCollection> index = NewFrequencyIndex();
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  // The index takes what one sorted insertion per record in record order took: the first
  // record of each frequency, as many as it can grow to hold. Only the entries a full
  // index could take are kept; the next one would be refused all the same.
  const size_t most = static_cast<size_t>(std::min<int32_t>(records, kMaxCollectionSize));
  std::vector<IndexEntry> firsts;
  firsts.reserve(most);
  FrequencySet seen(most);
  file.forEachRecord(records, [&](int32_t n, const FrequencyRecord& record) {
    if (firsts.size() == most || seen.contains(record.frequency())) return;
    seen.insert(record.frequency());
    firsts.push_back(IndexEntry::fromRecord(record, static_cast<int16_t>(n)));
  });
  // The index grows through the same steps, refused where they were, but once; the
  // entries then go in in key order, each appended without moving the others.
  const size_t taken =
      std::min(firsts.size(), static_cast<size_t>(index->growFor(static_cast<int>(firsts.size()))));
  std::vector<uint64_t> order(taken);
  for (size_t i = 0; i < taken; ++i) order[i] = SortKey(firsts[i].Frequency, i);
  std::sort(order.begin(), order.end());
  for (const uint64_t key : order) {
    (void)index->insertAt(index->count(), firsts[PositionOf(key)].toItem());
  }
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
