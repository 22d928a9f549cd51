// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilding the frequency index from the record file and checking a loaded one against it.
#include "database/frequency_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pr2250 {

std::unique_ptr<LongKeyCollection> NewFrequencyIndex() {
  return std::make_unique<LongKeyCollection>(kIndexInitialLimit, kIndexDelta);
}

namespace {

using RecordBytes = std::span<const uint8_t, FrequencyRecord::kSize>;

// Whether the record names the entry's mode: the same text, whatever follows it in the
// fields (which are most often the same bytes throughout).
bool SameModeName(RecordBytes record, const IndexEntry& e) {
  const uint8_t* field = record.data() + file_layout::record::kModeName;
  return std::memcmp(field, e.ModeName.data(), kModeNameBytes) == 0 ||
         FrequencyRecord::modeNameIn(record) == LengthPrefixedView(e.ModeName);
}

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

// Adds the entries in their order as far as the index can grow to hold them, growing
// through the same steps as one insertion each would and refused where that would be,
// then puts the index in key order: what a sorted insertion of each gives, without the
// array moving at every entry. The entries' frequencies must not be in the index.
void AddEntries(LongKeyCollection& index, const std::vector<IndexEntry>& entries) {
  const int room = index.growFor(index.count() + static_cast<int>(entries.size())) - index.count();
  const size_t taken = std::min(entries.size(), static_cast<size_t>(std::max(room, 0)));
  for (size_t i = 0; i < taken; ++i) (void)index.insertAt(index.count(), entries[i]);
  index.sortByKey();
}

}  // namespace

std::unique_ptr<LongKeyCollection> RebuildIndex(FrequencyRecordFile& file) {
  std::unique_ptr<LongKeyCollection> index = NewFrequencyIndex();
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  // The first record of each frequency, in record order; no more than a full index
  // holds, since the next would be refused all the same, so reading stops there.
  const size_t most = static_cast<size_t>(std::min<int32_t>(records, kMaxCollectionSize));
  std::vector<IndexEntry> firsts;
  firsts.reserve(most);
  FrequencySet seen(most);
  file.forEachRecordBytes(records, [&](int32_t n, RecordBytes record) {
    const int32_t frequency = FrequencyRecord::frequencyIn(record);
    if (!seen.contains(frequency)) {
      seen.insert(frequency);
      firsts.push_back(IndexEntry::fromRecordBytes(record, static_cast<int16_t>(n)));
    }
    return firsts.size() < most;
  });
  AddEntries(*index, firsts);
  return index;
}

bool IndexWellFormed(const LongKeyCollection& index) {
  if (index.itemSize() != IndexEntry::kSize || index.duplicates()) return false;
  for (int i = 1; i < index.count(); ++i) {
    if (index.itemAt(i - 1)->Frequency >= index.itemAt(i)->Frequency) return false;
  }
  return true;
}

IndexRemedy RemedyFor(IndexFinding::Kind kind) {
  switch (kind) {
    case IndexFinding::Kind::kOtherMode:
      // A record saved while the index file was out of date holds another mode: the
      // entry takes it, so that the list, the scan and the next save go by the record's.
      return IndexRemedy::kTakeRecordMode;
    case IndexFinding::Kind::kPastEnd:
    case IndexFinding::Kind::kOtherFrequency:
      break;
  }
  return IndexRemedy::kRebuild;
}

bool IndexReview::mustRebuild() const {
  return !wellFormed || std::any_of(findings.begin(), findings.end(), [](const IndexFinding& f) {
    return RemedyFor(f.kind) == IndexRemedy::kRebuild;
  });
}

IndexReview ReviewIndex(const LongKeyCollection& index, FrequencyRecordFile& file) {
  IndexReview review;
  review.wellFormed = IndexWellFormed(index);
  if (!review.wellFormed) return review;
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  std::vector<IndexFinding>& findings = review.findings;
  // The entries that point at each record, chained in index order (-1 ends a chain), so
  // that one pass over the records checks every entry; and how far that pass must go.
  std::vector<int16_t> firstEntry(static_cast<size_t>(records), -1);
  std::vector<int16_t> nextEntry(static_cast<size_t>(index.count()), -1);
  int32_t entriesReach = 0;
  for (int i = index.count() - 1; i >= 0; --i) {
    const IndexEntry& e = *index.itemAt(i);
    if (e.RecordNumber < 0 || e.RecordNumber >= records) {
      findings.push_back({IndexFinding::Kind::kPastEnd, i, e, {}});
      continue;
    }
    const auto n = static_cast<size_t>(e.RecordNumber);
    nextEntry[static_cast<size_t>(i)] = firstEntry[n];
    firstEntry[n] = static_cast<int16_t>(i);
    entriesReach = std::max<int32_t>(entriesReach, e.RecordNumber + 1);
  }
  // The records the index lacks are looked for in every record, while it has room.
  const size_t room = static_cast<size_t>(std::max(kMaxCollectionSize - index.count(), 0));
  std::vector<IndexEntry>& missing = review.missing;
  FrequencySet added(std::min(room, static_cast<size_t>(records)));
  file.forEachRecordBytes(room > 0 ? records : entriesReach, [&](int32_t n, RecordBytes record) {
    const int32_t f = FrequencyRecord::frequencyIn(record);
    for (int i = firstEntry[static_cast<size_t>(n)]; i >= 0;
         i = nextEntry[static_cast<size_t>(i)]) {
      const IndexEntry& e = *index.itemAt(i);
      if (f != e.Frequency) {
        findings.push_back({IndexFinding::Kind::kOtherFrequency, i, e,
                            IndexEntry::fromRecordBytes(record, static_cast<int16_t>(n))});
      } else if (!SameModeName(record, e)) {
        findings.push_back({IndexFinding::Kind::kOtherMode, i, e,
                            IndexEntry::fromRecordBytes(record, static_cast<int16_t>(n))});
      }
    }
    if (missing.size() < room && !added.contains(f) && !index.find(f).found) {
      added.insert(f);
      missing.push_back(IndexEntry::fromRecordBytes(record, static_cast<int16_t>(n)));
    }
    return n + 1 < entriesReach || missing.size() < room;
  });
  std::sort(findings.begin(), findings.end(),
            [](const IndexFinding& a, const IndexFinding& b) { return a.position < b.position; });
  return review;
}

bool ReconcileIndex(LongKeyCollection& index, FrequencyRecordFile& file) {
  const IndexReview review = ReviewIndex(index, file);
  if (review.mustRebuild()) return false;
  for (const IndexFinding& f : review.findings) {
    if (RemedyFor(f.kind) == IndexRemedy::kTakeRecordMode) {
      index.itemAt(f.position)->ModeName = f.record.ModeName;
    }
  }
  if (!review.missing.empty()) AddEntries(index, review.missing);
  return true;
}

}  // namespace pr2250
