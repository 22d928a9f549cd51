// SPDX-License-Identifier: GPL-3.0-or-later
// Scenario tests of the index around start-up and shutdown: load and delete, rebuild,
// the check against the record file, the fatal record-file cases and the save.
#include "database/data_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

using fixtures::Bytes;
using fixtures::Entry;
using fixtures::Index;
using fixtures::Record;

std::vector<IndexEntry> entries(DataFiles& files) {
  const LongKeyCollection& index = *files.database().FrequencyIndex;
  std::vector<IndexEntry> result;
  for (int i = 0; i < index.count(); ++i) result.push_back(*index.itemAt(i));
  return result;
}

std::vector<std::pair<int32_t, int>> frequenciesAndRecords(DataFiles& files) {
  std::vector<std::pair<int32_t, int>> result;
  for (const IndexEntry& e : entries(files)) result.emplace_back(e.Frequency, e.RecordNumber);
  return result;
}

class DataFilesTest : public ::testing::Test {
 protected:
  // Runs the database's part of start-up; true when the record file opened.
  bool startUp() {
    files.loadIndex();
    return files.openRecordFile();
  }

  // Three records; 7 MHz twice, so record 2 is not indexed.
  void putRecords() {
    memory.put("LISTFREQ.HRD",
               fixtures::Concat(
                   {Record(7000000, "USB"), Record(14235670, "RTTY", 1), Record(7000000, "CW")}));
  }
  Bytes goodIndex() {
    return Index({Entry(7000000, "USB", 0, 0, 1), Entry(14235670, "RTTY", 1, 1, 0)});
  }

  const platform::ScopedIoFailureHandler throwing{[](const platform::IoFailure& f) { throw f; }};
  platform::MemoryDataDir memory;
  platform::FaultyDataDir faulty{&memory};
  DataFiles files{faulty};
};

// Given a valid index and record file, should load the index, delete its file and keep
// the scan marks.
TEST_F(DataFilesTest, ReadableIndexIsLoadedThenDeleted) {
  putRecords();
  memory.put("freqlist.ndx", goodIndex());
  EXPECT_TRUE(files.loadIndex());
  EXPECT_FALSE(memory.exists("FREQLIST.NDX"));
  ASSERT_TRUE(files.openRecordFile());
  EXPECT_FALSE(files.indexRebuilt());
  EXPECT_EQ(frequenciesAndRecords(files),
            (std::vector<std::pair<int32_t, int>>{{7000000, 0}, {14235670, 1}}));
  EXPECT_EQ(entries(files)[0].ScanMark, 1);
}

// Given a folder that keeps its names, should load the index and empty its file, which
// the next start reads as no index.
TEST_F(DataFilesTest, IndexThatCannotBeDeletedIsEmptiedInstead) {
  putRecords();
  memory.put("FREQLIST.NDX", goodIndex());
  faulty.failOn(platform::FileOp::kRemove, EACCES);
  EXPECT_TRUE(files.loadIndex());
  EXPECT_TRUE(memory.exists("FREQLIST.NDX"));
  EXPECT_EQ(memory.contents("FREQLIST.NDX"), Bytes{});
  DataFiles next(memory);
  EXPECT_FALSE(next.loadIndex());
}

TEST_F(DataFilesTest, IndexThatCanBeNeitherDeletedNorEmptiedIsARunTimeIoError) {
  putRecords();
  memory.put("FREQLIST.NDX", goodIndex());
  faulty.failOn(platform::FileOp::kRemove, EIO);
  faulty.failOn(platform::FileOp::kCreate, EACCES);
  try {
    files.loadIndex();
    FAIL() << "no I/O error";
  } catch (const platform::IoFailure& f) {
    EXPECT_EQ(f.code, EIO);
    EXPECT_EQ(f.file, "FREQLIST.NDX");
  }
}

// Given no index file, should index every record, the lowest record number winning.
TEST_F(DataFilesTest, MissingIndexIsRebuiltFromTheRecords) {
  putRecords();
  EXPECT_FALSE(files.loadIndex());
  ASSERT_TRUE(files.openRecordFile());
  EXPECT_TRUE(files.indexRebuilt());
  EXPECT_EQ(frequenciesAndRecords(files),
            (std::vector<std::pair<int32_t, int>>{{7000000, 0}, {14235670, 1}}));
  const std::vector<IndexEntry> e = entries(files);
  EXPECT_EQ(e[0].modeName(), "USB");
  EXPECT_EQ(e[1].ClassFlags, 1);
  EXPECT_EQ(e[1].ScanMark, 0);
  EXPECT_EQ(files.database().FrequencyIndex->limit(), 1000);
  EXPECT_EQ(files.database().FrequencyIndex->delta(), 200);
}

TEST_F(DataFilesTest, EmptyRecordFileGivesAnEmptyIndex) {
  memory.put("LISTFREQ.HRD", {});
  ASSERT_TRUE(startUp());
  EXPECT_EQ(files.database().FrequencyIndex->count(), 0);
}

// Given an index file that cannot stand, should leave it alone and rebuild.
TEST_F(DataFilesTest, UnreadableIndexIsLeftAloneAndRebuilt) {
  Bytes cut = goodIndex();
  cut.resize(40);
  struct Case {
    const char* what;
    Bytes file;
    bool readOnly = false;
  } cases[] = {
      {"short", cut},
      {"foreign type", fixtures::Collection(4711, 31, {})},
      {"first word 0", Bytes{0, 0}},
      {"string collection", fixtures::Collection(10052, 31, {})},
      {"item size not 31", fixtures::Collection(10051, 30, {Bytes(30)})},
      {"keys out of order",
       Index({Entry(14235670, "RTTY", 1, 1, 0), Entry(7000000, "USB", 0, 0, 1)})},
      {"duplicates allowed", fixtures::Collection(10051, 31, {}, 1000, 200, 1)},
      {"read-only", goodIndex(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFiles fresh(memory);
    putRecords();
    memory.put("FREQLIST.NDX", c.file, c.readOnly);
    EXPECT_FALSE(fresh.loadIndex());
    EXPECT_EQ(memory.contents("FREQLIST.NDX"), c.file);
    ASSERT_TRUE(fresh.openRecordFile());
    EXPECT_TRUE(fresh.indexRebuilt());
    EXPECT_EQ(fresh.database().FrequencyIndex->count(), 2);
  }
}

// Given an index restored from another backup than the records, should notice and rebuild.
TEST_F(DataFilesTest, IndexThatDoesNotMatchTheRecordsIsRebuilt) {
  struct Case {
    const char* what;
    Bytes index;
  } cases[] = {
      {"entry past the end",
       Index({Entry(7000000, "USB", 0, 0, 1), Entry(9000000, "AM", 0, 3, 1)})},
      {"frequency differs",
       Index({Entry(7000000, "USB", 0, 1, 1), Entry(14235670, "RTTY", 1, 0, 1)})},
      {"negative record", Index({Entry(7000000, "USB", 0, -1, 1)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFiles fresh(memory);
    putRecords();
    memory.put("FREQLIST.NDX", c.index);
    EXPECT_TRUE(fresh.loadIndex());
    ASSERT_TRUE(fresh.openRecordFile());
    EXPECT_TRUE(fresh.indexRebuilt());
    EXPECT_EQ(frequenciesAndRecords(fresh),
              (std::vector<std::pair<int32_t, int>>{{7000000, 0}, {14235670, 1}}));
    EXPECT_EQ(entries(fresh)[0].ScanMark, 0);
  }
}

// Given an older index than the records, should add the newer records and keep the marks.
TEST_F(DataFilesTest, RecordsMissingFromAMatchingIndexAreAdded) {
  memory.put("LISTFREQ.HRD", fixtures::Concat({Record(7000000, "USB"), Record(14235670, "RTTY", 1),
                                               Record(5000000, "AM"), Record(5000000, "CW")}));
  memory.put("FREQLIST.NDX", goodIndex());
  ASSERT_TRUE(startUp());
  EXPECT_FALSE(files.indexRebuilt());
  EXPECT_EQ(frequenciesAndRecords(files),
            (std::vector<std::pair<int32_t, int>>{{5000000, 2}, {7000000, 0}, {14235670, 1}}));
  EXPECT_EQ(entries(files)[0].modeName(), "AM");
  EXPECT_EQ(entries(files)[1].ScanMark, 1);
}

TEST_F(DataFilesTest, RecordFileMissingOrReadOnlyIsAVitalFileMissing) {
  EXPECT_FALSE(files.openRecordFile());
  memory.put("LISTFREQ.HRD", Record(7000000, "USB"), /*readOnly=*/true);
  EXPECT_FALSE(files.loadIndex());
  EXPECT_FALSE(files.openRecordFile());
  EXPECT_EQ(files.database().FrequencyIndex, nullptr);  // no rebuild attempted
  EXPECT_EQ(files.database().RecordFile, nullptr);
}

TEST_F(DataFilesTest, ReadErrorDuringRebuildIsARunTimeIoError) {
  putRecords();
  faulty.failOn(platform::FileOp::kRead, EIO, "LISTFREQ.HRD");
  EXPECT_FALSE(files.loadIndex());
  try {
    (void)files.openRecordFile();
    FAIL() << "no I/O error";
  } catch (const platform::IoFailure& f) {
    EXPECT_EQ(f.code, EIO);
    EXPECT_EQ(f.file, "LISTFREQ.HRD");
  }
}

// Given a normal run, should write the index back byte for byte and load it next time.
TEST_F(DataFilesTest, ShutdownWritesTheIndexThatTheNextStartLoads) {
  putRecords();
  memory.put("freqlist.ndx", goodIndex());
  ASSERT_TRUE(startUp());
  EXPECT_TRUE(files.saveIndex().ok());
  files.closeRecordFile();
  EXPECT_EQ(files.database().RecordFile, nullptr);
  EXPECT_EQ(memory.contents("FREQLIST.NDX"), goodIndex());
  DataFiles next(memory);
  EXPECT_TRUE(next.loadIndex());
  ASSERT_TRUE(next.openRecordFile());
  EXPECT_FALSE(next.indexRebuilt());
  EXPECT_EQ(entries(next)[0].ScanMark, 1);
}

TEST_F(DataFilesTest, FailedIndexWriteLeavesTheOldFile) {
  putRecords();
  memory.put("FREQLIST.NDX", {9, 9});  // unreadable, stays until shutdown replaces it
  ASSERT_TRUE(startUp());
  faulty.failOn(platform::FileOp::kWrite, ENOSPC);
  EXPECT_EQ(files.saveIndex().code, ENOSPC);
  EXPECT_EQ(DescribeIndexSaveFailure({ENOSPC}),
            "FREQLIST.NDX: the index could not be saved (No space left on device); the next "
            "start rebuilds it");
  EXPECT_EQ(memory.contents("FREQLIST.NDX"), (Bytes{9, 9}));
}

// Given a failed start with neither an index read nor one rebuilt, should leave no index
// file, so that the next start rebuilds.
TEST_F(DataFilesTest, NoIndexToWriteLeavesNoIndexFile) {
  memory.put("FREQLIST.NDX", {1, 2, 3});
  EXPECT_FALSE(files.loadIndex());
  EXPECT_FALSE(files.openRecordFile());
  EXPECT_TRUE(files.saveIndex().ok());
  files.closeRecordFile();
  EXPECT_FALSE(memory.exists("FREQLIST.NDX"));
}

TEST_F(DataFilesTest, FailedCloseIsARunTimeIoError) {
  putRecords();
  ASSERT_TRUE(startUp());
  faulty.failOn(platform::FileOp::kClose, EIO, "LISTFREQ.HRD");
  EXPECT_THROW(files.closeRecordFile(), platform::IoFailure);
}

TEST_F(DataFilesTest, RebuildIndexesTheFirst16380DistinctFrequencies) {
  std::vector<Bytes> records;
  for (int32_t n = 0; n < 17000; ++n) records.push_back(Record(1000000 + 10 * (n % 16500), "CW"));
  memory.put("LISTFREQ.HRD", fixtures::Concat(records));
  ASSERT_TRUE(startUp());
  ASSERT_EQ(files.database().FrequencyIndex->count(), kMaxCollectionSize);
  EXPECT_TRUE(files.database().FrequencyIndex->find(1000000 + 10 * 16379).found);
  EXPECT_FALSE(files.database().FrequencyIndex->find(1000000 + 10 * 16380).found);
  // A second start with this index finds it matching, though records are left out.
  EXPECT_TRUE(files.saveIndex().ok());
  files.closeRecordFile();
  DataFiles next(memory);
  ASSERT_TRUE(next.loadIndex());
  ASSERT_TRUE(next.openRecordFile());
  EXPECT_FALSE(next.indexRebuilt());
}

// Record numbers are 16 bits: beyond record 32767 nothing can be indexed or appended,
// but the records before it still are.
TEST_F(DataFilesTest, RecordsBeyondTheLastIndexableNumberAreLeftOut) {
  Bytes file(static_cast<size_t>(kMaxRecords + 1) * 121, 0);
  const Bytes last = Record(5000, "AM");
  const Bytes beyond = Record(6000, "AM");
  std::copy(last.begin(), last.end(), file.begin() + (kMaxRecords - 1) * 121);
  std::copy(beyond.begin(), beyond.end(), file.begin() + kMaxRecords * 121);
  memory.put("LISTFREQ.HRD", file);
  ASSERT_TRUE(startUp());
  EXPECT_EQ(frequenciesAndRecords(files),
            (std::vector<std::pair<int32_t, int>>{{0, 0}, {5000, kMaxRecords - 1}}));
  EXPECT_EQ(files.database().RecordFile->append(FrequencyRecord{}), -1);
  EXPECT_EQ(files.database().RecordFile->recordCount(), kMaxRecords + 1);
}

TEST_F(DataFilesTest, RecordsAreReadWrittenAndAppendedByNumber) {
  putRecords();
  ASSERT_TRUE(startUp());
  FrequencyRecord r = files.database().RecordFile->readRecord(1);
  EXPECT_EQ(r.frequency(), 14235670);
  r.setModeName("SITOR-B");
  files.database().RecordFile->writeRecord(2, r);
  EXPECT_EQ(files.database().RecordFile->append(r), 3);
  const Bytes file = memory.contents("LISTFREQ.HRD");
  ASSERT_EQ(file.size(), 4u * 121);
  const auto written = r.encode();
  EXPECT_EQ(Bytes(file.begin() + 2 * 121, file.begin() + 3 * 121),
            Bytes(written.begin(), written.end()));
  try {
    (void)files.database().RecordFile->readRecord(4);
    FAIL() << "no I/O error";
  } catch (const platform::IoFailure& f) {
    EXPECT_EQ(f.code, platform::kShortRead);
  }
}

TEST_F(DataFilesTest, FilesAreFoundWhateverTheirCaseOnDisk) {
  platform::TempDir temp;
  temp.write("listfreq.hrd", Record(7000000, "USB"));
  temp.write("FreqList.Ndx", Index({Entry(7000000, "USB", 0, 0, 1)}));
  platform::RealDataDir real(temp.path());
  DataFiles onDisk(real);
  EXPECT_TRUE(onDisk.loadIndex());
  ASSERT_TRUE(onDisk.openRecordFile());
  EXPECT_FALSE(onDisk.indexRebuilt());
  EXPECT_EQ(temp.names(), std::vector<std::string>{"listfreq.hrd"});
  EXPECT_TRUE(onDisk.saveIndex().ok());
  onDisk.closeRecordFile();
  EXPECT_EQ(temp.names(), (std::vector<std::string>{"FREQLIST.NDX", "listfreq.hrd"}));
  EXPECT_EQ(temp.read("FREQLIST.NDX"), Index({Entry(7000000, "USB", 0, 0, 1)}));
}

}  // namespace
}  // namespace pr2250
