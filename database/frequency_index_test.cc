// The index rebuild against the sorted insertion it replaces: on scrambled records, with
// duplicates, beyond a full index and where the low-memory reserve stops its growth, the
// rebuilt index must be the same, entry by entry and as stored.
#include "database/frequency_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "database/object_stream.h"
#include "platform/system/heap.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250 {
namespace {

using fixtures::Bytes;

// The rebuild as one sorted insertion per record, in record order.
std::unique_ptr<LongKeyCollection> RebuildBySortedInsertion(FrequencyRecordFile& file) {
  std::unique_ptr<LongKeyCollection> index = NewFrequencyIndex();
  const int32_t records = std::min(file.recordCount(), kMaxRecords);
  file.forEachRecord(records, [&](int32_t n, const FrequencyRecord& record) {
    (void)index->insert(IndexEntry::fromRecord(record, static_cast<int16_t>(n)).toItem());
  });
  return index;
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

struct RebuildCase {
  const char* name;
  std::function<Bytes()> file;
  int entries;  // what the index ends with, to show that the case reaches its limit
  // Bytes that the index's array may take before the low-memory reserve refuses; 0 for
  // no limit.
  int64_t arrayBytes = 0;
};

void PrintTo(const RebuildCase& c, std::ostream* out) { *out << c.name; }

class RebuildIndexTest : public ::testing::TestWithParam<RebuildCase> {
 protected:
  void SetUp() override {
    RegisterCollectionTypes();
    if (GetParam().arrayBytes > 0) {
      gauge.setFreeBytes(kReserve + GetParam().arrayBytes);
      platform::InstallHeapGauge(&gauge);
      platform::SetLowMemoryReserve(kReserve);
    }
  }
  void TearDown() override {
    platform::InstallHeapGauge(nullptr);
    platform::SetLowMemoryReserve(platform::kDefaultLowMemoryReserve);
  }

  static constexpr int64_t kReserve = 1 << 20;
  platform::FakeHeapGauge gauge;
};

TEST_P(RebuildIndexTest, GivesWhatSortedInsertionGave) {
  platform::MemoryDataDir dir;
  dir.put(kRecordFileName, GetParam().file());
  std::unique_ptr<FrequencyRecordFile> file;
  ASSERT_TRUE(FrequencyRecordFile::open(dir, &file).ok());

  const std::unique_ptr<LongKeyCollection> expected = RebuildBySortedInsertion(*file);
  const std::unique_ptr<LongKeyCollection> rebuilt = RebuildIndex(*file);
  ASSERT_EQ(expected->count(), GetParam().entries);
  ASSERT_EQ(rebuilt->count(), expected->count());
  EXPECT_EQ(rebuilt->limit(), expected->limit());
  EXPECT_EQ(rebuilt->delta(), expected->delta());
  for (int i = 0; i < expected->count(); ++i) {
    const Bytes want(expected->itemAt(i), expected->itemAt(i) + IndexEntry::kSize);
    const Bytes got(rebuilt->itemAt(i), rebuilt->itemAt(i) + IndexEntry::kSize);
    ASSERT_EQ(got, want) << "entry " << i;
  }
  EXPECT_EQ(Stored(*rebuilt), Stored(*expected));
}

INSTANTIATE_TEST_SUITE_P(
    RebuildIndex, RebuildIndexTest,
    ::testing::Values(
        RebuildCase{"Empty", [] { return Bytes{}; }, 0},
        RebuildCase{"FewWithDuplicates",
                    [] {
                      return RecordFile(7, [](int32_t n) {
                        return std::vector<int32_t>{7000, 5000, 7000, 9000, 5000, 1000, 9000}[n];
                      });
                    },
                    4},
        RebuildCase{"ExtremeKeys",
                    [] {
                      return RecordFile(6, [](int32_t n) {
                        return std::vector<int32_t>{0, INT32_MAX, -1, INT32_MIN, 1, -1}[n];
                      });
                    },
                    5},
        // More distinct frequencies than a full index holds, in scrambled order.
        RebuildCase{
            "ScrambledBeyondAFullIndex",
            [] { return RecordFile(20'000, [](int32_t n) { return Scrambled(n, 20'000); }); },
            kMaxCollectionSize},
        // Every record's frequency is held by about two records, 18,000 distinct in all:
        // duplicates before and after the index is full.
        RebuildCase{"ScrambledWithDuplicatesBeyondAFullIndex",
                    [] {
                      return RecordFile(kMaxRecords - 1,
                                        [](int32_t n) { return Scrambled(n, 18'000); });
                    },
                    kMaxCollectionSize},
        // The reserve lets the array grow to 5,000 slots but not to 5,200.
        RebuildCase{
            "ReserveStopsTheGrowth",
            [] { return RecordFile(12'000, [](int32_t n) { return Scrambled(n, 9'000); }); }, 5'000,
            5'000 * static_cast<int64_t>(sizeof(Item))},
        // Not even the first array of 1,000 slots: the index grows from none, 200 at a
        // time, to 800.
        RebuildCase{"ReserveRefusesTheFirstArray",
                    [] { return RecordFile(2'000, [](int32_t n) { return Scrambled(n, 1'500); }); },
                    800, 999 * static_cast<int64_t>(sizeof(Item))}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pr2250
