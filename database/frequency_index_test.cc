// SPDX-License-Identifier: GPL-3.0-or-later
// The index rebuild, and the addition of records a loaded index lacks, against the sorted
// insertion of each entry that they replace: on scrambled records, with duplicates,
// beyond a full index and where the low-memory reserve stops the growth, the index must
// come out the same, entry by entry and as stored.
#include "database/frequency_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "database/object_stream.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250 {
namespace {

using fixtures::Bytes;

// The rebuild as one sorted insertion per record, in record order.
std::unique_ptr<LongKeyCollection> RebuildBySortedInsertion(FrequencyRecordFile& file) {
  std::unique_ptr<LongKeyCollection> index = NewFrequencyIndex();
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  file.forEachRecord(records, [&](int32_t n, const FrequencyRecord& record) {
    (void)index->insert(IndexEntry::fromRecord(record, static_cast<int16_t>(n)));
  });
  return index;
}

// What ReconcileIndex did for the records a matching index lacks: a sorted insertion of
// each, in record order, while the index is not full.
void AddMissingBySortedInsertion(LongKeyCollection& index, FrequencyRecordFile& file) {
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  for (int32_t n = 0; n < records && index.count() < kMaxCollectionSize; ++n) {
    const FrequencyRecord record = file.readRecord(n);
    if (index.find(record.frequency()).found) continue;
    (void)index.insert(IndexEntry::fromRecord(record, static_cast<int16_t>(n)));
  }
}

// The bytes FREQLIST.NDX would hold for the index.
Bytes Stored(const LongKeyCollection& index) {
  platform::MemoryDataDir dir;
  ObjectStream out(dir, kIndexFileName, ObjectStream::Mode::kCreate);
  out.putObject(&index);
  out.close();
  return dir.contents(kIndexFileName);
}

// A scrambled walk over `distinct` frequencies (10 Hz apart) for record n.
int32_t Scrambled(int32_t n, int32_t distinct) {
  return 1'000'000 + 10 * static_cast<int32_t>((static_cast<int64_t>(n) * 7919 + 17) % distinct);
}

// A frequency drawn for record n from `values` frequencies (10 Hz apart) by a hash: many
// are held by several records, the first of them anywhere in the file.
int32_t Drawn(int32_t n, int32_t values) {
  uint32_t h = static_cast<uint32_t>(n) * 2654435761u;
  h ^= h >> 15;
  return 1'000'000 + 10 * static_cast<int32_t>(h % static_cast<uint32_t>(values));
}

const std::vector<std::string> kModes = {"USB", "LSB", "CW", "FAX", "RTTY", "SITOR-B", "AM"};

// `count` records; record n holds frequency(n), a mode and class flags that differ
// between records of one frequency, so that the record an entry comes from shows.
Bytes RecordFile(int32_t count, const std::function<int32_t(int32_t)>& frequency) {
  std::vector<Bytes> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t n = 0; n < count; ++n) {
    records.push_back(fixtures::Record(frequency(n), kModes[static_cast<size_t>(n) % kModes.size()],
                                       static_cast<uint16_t>(n % 2)));
  }
  return fixtures::Concat(records);
}

struct IndexCase {
  const char* name;
  std::function<Bytes()> file;
  int entries;  // what the index ends with, to show that the case reaches its limit
  // Bytes that the index's array may take before the low-memory reserve refuses; 0 for
  // no limit.
  int64_t arrayBytes = 0;
  // For the reconciliation: the leading records the loaded index was made from.
  int32_t indexed = 0;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }

class IndexTest : public ::testing::TestWithParam<IndexCase> {
 protected:
  void SetUp() override {
    dir.put(kRecordFileName, GetParam().file());
    ASSERT_TRUE(FrequencyRecordFile::open(dir, &file).ok());
    if (GetParam().arrayBytes > 0) {
      gauge.setFreeBytes(kReserve + GetParam().arrayBytes);
      installed.emplace(gauge);
      reserve.emplace(kReserve);
    }
  }

  static void ExpectSame(const LongKeyCollection& got, const LongKeyCollection& want) {
    ASSERT_EQ(got.count(), want.count());
    EXPECT_EQ(got.limit(), want.limit());
    EXPECT_EQ(got.delta(), want.delta());
    for (int i = 0; i < want.count(); ++i) {
      ASSERT_EQ(*got.itemAt(i), *want.itemAt(i)) << "entry " << i;
    }
    EXPECT_EQ(Stored(got), Stored(want));
  }

  static constexpr int64_t kReserve = 1 << 20;
  platform::FakeHeapGauge gauge;
  std::optional<platform::ScopedHeapGauge> installed;
  std::optional<platform::ScopedLowMemoryReserve> reserve;
  platform::MemoryDataDir dir;
  std::unique_ptr<FrequencyRecordFile> file;
};

class RebuildIndexTest : public IndexTest {};
class ReconcileIndexTest : public IndexTest {
 protected:
  // The index a run saved when the file held only its first `indexed` records, every
  // third entry marked for scanning.
  std::unique_ptr<LongKeyCollection> loadedIndex() {
    platform::MemoryDataDir earlier;
    const Bytes all = dir.contents(kRecordFileName);
    earlier.put(kRecordFileName,
                Bytes(all.begin(), all.begin() + GetParam().indexed * FrequencyRecord::kSize));
    std::unique_ptr<FrequencyRecordFile> before;
    EXPECT_TRUE(FrequencyRecordFile::open(earlier, &before).ok());
    std::unique_ptr<LongKeyCollection> index = RebuildBySortedInsertion(*before);
    for (int i = 0; i < index->count(); i += 3) index->itemAt(i)->ScanMark = 1;
    return index;
  }
};

TEST_P(RebuildIndexTest, GivesWhatSortedInsertionGave) {
  const std::unique_ptr<LongKeyCollection> expected = RebuildBySortedInsertion(*file);
  ASSERT_EQ(expected->count(), GetParam().entries);
  ExpectSame(*RebuildIndex(*file), *expected);
}

TEST_P(ReconcileIndexTest, AddsWhatSortedInsertionAdded) {
  std::unique_ptr<LongKeyCollection> expected = loadedIndex();
  AddMissingBySortedInsertion(*expected, *file);
  ASSERT_EQ(expected->count(), GetParam().entries);
  std::unique_ptr<LongKeyCollection> reconciled = loadedIndex();
  ASSERT_TRUE(ReconcileIndex(*reconciled, *file));
  ExpectSame(*reconciled, *expected);
}

INSTANTIATE_TEST_SUITE_P(
    RebuildIndex, RebuildIndexTest,
    ::testing::Values(
        IndexCase{"Empty", [] { return Bytes{}; }, 0},
        IndexCase{"FewWithDuplicates",
                  [] {
                    return RecordFile(7, [](int32_t n) {
                      return std::vector<int32_t>{7000, 5000, 7000, 9000, 5000, 1000, 9000}[n];
                    });
                  },
                  4},
        IndexCase{"ExtremeKeys",
                  [] {
                    return RecordFile(6, [](int32_t n) {
                      return std::vector<int32_t>{0, INT32_MAX, -1, INT32_MIN, 1, -1}[n];
                    });
                  },
                  5},
        // More distinct frequencies than a full index holds, in scrambled order.
        IndexCase{"ScrambledBeyondAFullIndex",
                  [] { return RecordFile(20'000, [](int32_t n) { return Scrambled(n, 20'000); }); },
                  kMaxCollectionSize},
        // About 22,000 distinct frequencies drawn for 32,767 records: duplicates all
        // through the file, before and after the index is full.
        IndexCase{
            "ScrambledWithDuplicatesBeyondAFullIndex",
            [] { return RecordFile(kMaxRecords - 1, [](int32_t n) { return Drawn(n, 40'000); }); },
            kMaxCollectionSize},
        // The reserve lets the array grow to 5,000 slots but not to 5,200.
        IndexCase{"ReserveStopsTheGrowth",
                  [] { return RecordFile(12'000, [](int32_t n) { return Scrambled(n, 9'000); }); },
                  5'000, 5'000 * static_cast<int64_t>(LongKeyCollection::kSlotBytes)},
        // Not even the first array of 1,000 slots: the index grows from none, 200 at a
        // time, to 800.
        IndexCase{"ReserveRefusesTheFirstArray",
                  [] { return RecordFile(2'000, [](int32_t n) { return Scrambled(n, 1'500); }); },
                  800, 999 * static_cast<int64_t>(LongKeyCollection::kSlotBytes)}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// Given an index file that names an older mode than its record (the record was saved
// after the index file was written), should take the record's mode and keep the rest.
TEST(ReconcileStaleModeTest, AnEntryTakesItsRecordsModeAndKeepsItsScanMark) {
  platform::MemoryDataDir dir;
  dir.put(kRecordFileName, fixtures::Concat({fixtures::Record(5'505'000, "USB", 1),
                                             fixtures::Record(7'000'000, "CW")}));
  dir.put(kIndexFileName, fixtures::Index({fixtures::Entry(5'505'000, "VOLMET", 1, 0, 1),
                                           fixtures::Entry(7'000'000, "CW", 0, 1, 0)}));
  std::unique_ptr<FrequencyRecordFile> file;
  ASSERT_TRUE(FrequencyRecordFile::open(dir, &file).ok());
  ObjectStream in(dir, kIndexFileName, ObjectStream::Mode::kReadOnly);
  std::unique_ptr<Streamable> object = in.getObject();
  auto* index = dynamic_cast<LongKeyCollection*>(object.get());
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(ReconcileIndex(*index, *file));
  IndexEntry expected = IndexEntry::fromRecord(file->readRecord(0), 0);
  expected.ScanMark = 1;
  EXPECT_EQ(*index->itemAt(0), expected);
  EXPECT_EQ(index->itemAt(1)->modeName(), "CW");
}

// Given entries that point past the end, at another frequency's record, at a record of
// another mode, and two at one record, should name each in index order with the record
// as an entry would copy it.
TEST(ReviewIndexTest, FindingsComeInIndexOrderWithTheirRecords) {
  platform::MemoryDataDir dir;
  dir.put(kRecordFileName,
          fixtures::Concat({fixtures::Record(1000, "USB", 1), fixtures::Record(2000, "CW", 2),
                            fixtures::Record(3000, "AM", 3)}));
  std::unique_ptr<FrequencyRecordFile> file;
  ASSERT_TRUE(FrequencyRecordFile::open(dir, &file).ok());
  const auto entry = [](int32_t frequency, const char* mode, int16_t record) {
    IndexEntry e;
    e.Frequency = frequency;
    SetLengthPrefixedText(e.ModeName, mode);
    e.RecordNumber = record;
    return e;
  };
  LongKeyCollection index(10, 10);
  for (const IndexEntry& e : {entry(1000, "USB", 0), entry(1500, "USB", 0), entry(2000, "LSB", 1),
                              entry(2500, "AM", 7), entry(3000, "AM", 2), entry(3500, "CW", -1)}) {
    ASSERT_TRUE(index.insert(e));
  }
  const IndexReview review = ReviewIndex(index, *file);
  ASSERT_TRUE(review.wellFormed);
  using Kind = IndexFinding::Kind;
  const std::vector<std::pair<Kind, int>> expected = {
      {Kind::kOtherFrequency, 1}, {Kind::kOtherMode, 2}, {Kind::kPastEnd, 3}, {Kind::kPastEnd, 5}};
  ASSERT_EQ(review.findings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const IndexFinding& f = review.findings[i];
    EXPECT_EQ(f.kind, expected[i].first) << i;
    EXPECT_EQ(f.position, expected[i].second) << i;
    EXPECT_EQ(f.entry, *index.itemAt(f.position)) << i;
    if (f.kind != Kind::kPastEnd) {
      EXPECT_EQ(f.record, IndexEntry::fromRecord(file->readRecord(f.entry.RecordNumber),
                                                 f.entry.RecordNumber))
          << i;
    }
  }
  EXPECT_TRUE(review.missing.empty());
  EXPECT_TRUE(review.mustRebuild());
}

INSTANTIATE_TEST_SUITE_P(
    ReconcileIndex, ReconcileIndexTest,
    ::testing::Values(
        IndexCase{"NothingMissing",
                  [] { return RecordFile(5'000, [](int32_t n) { return Scrambled(n, 3'000); }); },
                  3'000, 0, 5'000},
        IndexCase{"FewMissingWithDuplicates",
                  [] {
                    return RecordFile(7, [](int32_t n) {
                      return std::vector<int32_t>{7000, 5000, 7000, 9000, 5000, 1000, 9000}[n];
                    });
                  },
                  4, 0, 3},
        // An index saved while the record file was empty, before a full one was copied in.
        IndexCase{
            "EmptyIndexBeforeAFullFile",
            [] { return RecordFile(kMaxRecords - 1, [](int32_t n) { return Drawn(n, 40'000); }); },
            kMaxCollectionSize, 0, 0},
        IndexCase{"HalfIndexedBeyondAFullIndex",
                  [] { return RecordFile(30'000, [](int32_t n) { return Drawn(n, 40'000); }); },
                  kMaxCollectionSize, 0, 10'000},
        IndexCase{"ReserveStopsTheGrowth",
                  [] { return RecordFile(12'000, [](int32_t n) { return Scrambled(n, 9'000); }); },
                  5'000, 5'000 * static_cast<int64_t>(LongKeyCollection::kSlotBytes), 3'000}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pr2250
