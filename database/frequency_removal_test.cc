// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting frequencies: the records that remain, the renumbered index, and the deletion
// from the database the console has open, which replaces LISTFREQ.HRD whole.
#include "database/frequency_removal.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "database/database_fixtures.h"
#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250 {
namespace {

using fixtures::Record;

// Exercises frequency removal over five records and a four-entry index. The first fixture supplies
// them to the tests of WithoutFrequencies, which run in memory. The derived one puts the same
// records into a MemoryDataDir, opens them and moves the index into an OpenDatabase, so that the
// deletion runs from file to file. Failures come from a FaultyDataDir wrapped around that
// directory, while the resulting contents are checked in the directory underneath.
FrequencyRecord decoded(const fixtures::Bytes& bytes) {
  return FrequencyRecord::decode(
      std::span<const uint8_t, FrequencyRecord::kSize>(bytes.data(), 121));
}

// Records 0..4: 7 MHz, 5 MHz, an older duplicate of 7 MHz the index never reaches, 9 MHz,
// 11 MHz; 9 MHz is marked for scanning.
class FrequencyRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& r : kRecords) records.push_back(decoded(r));
    index = NewFrequencyIndex();
    // Position in this list is frequency order: 5, 7, 9 and 11 MHz lie in records 1, 0, 3 and 4.
    // Record 2 is left out because its 7 MHz already belongs to record 0.
    const int16_t numbers[] = {1, 0, 3, 4};
    for (int16_t n : numbers) {
      IndexEntry e = IndexEntry::fromRecord(records[static_cast<size_t>(n)], n);
      e.ScanMark = n == 3 ? 1 : 0;
      (void)index->insert(e);
    }
  }
  std::vector<IndexEntry> entries(const LongKeyCollection& c) const {
    std::vector<IndexEntry> out;
    for (int i = 0; i < c.count(); ++i) out.push_back(*c.itemAt(i));
    return out;
  }

  const std::vector<fixtures::Bytes> kRecords = {
      Record(7'000'000, "USB", 0, "new"), Record(5'000'000, "AM"),
      Record(7'000'000, "CW", 0, "old"), Record(9'000'000, "RTTY", 1), Record(11'000'000, "FAX")};
  std::vector<FrequencyRecord> records;
  std::unique_ptr<LongKeyCollection> index;
};

TEST_F(FrequencyRemovalTest, EveryRecordOfTheFrequencyGoesAndTheRecordNumbersFollow) {
  const int32_t seven[] = {7'000'000};
  const FrequencyRemoval r = WithoutFrequencies(records, *index, seven);
  EXPECT_EQ(r.removedRecords, 2) << "the duplicate the index shadowed too";
  EXPECT_EQ(r.removedEntries, 1);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].encode(), records[1].encode());
  EXPECT_EQ(r.records[1].encode(), records[3].encode());
  EXPECT_EQ(r.records[2].encode(), records[4].encode());
  const std::vector<IndexEntry> e = entries(*r.index);
  ASSERT_EQ(e.size(), 3u);
  // With records 0 and 2 gone, 5 MHz moves from record 1 to 0, 9 MHz from 3 to 1 and 11 MHz from 4
  // to 2. Only 9 MHz was marked, and the mark has to travel with its entry.
  const struct {
    int32_t hertz;
    int16_t record;
    uint16_t mark;
  } expected[] = {{5'000'000, 0, 0}, {9'000'000, 1, 1}, {11'000'000, 2, 0}};
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].Frequency, expected[i].hertz);
    EXPECT_EQ(e[i].RecordNumber, expected[i].record) << expected[i].hertz;
    EXPECT_EQ(e[i].ScanMark, expected[i].mark) << expected[i].hertz;
  }
  EXPECT_EQ(e[1].ClassFlags, 1);
  EXPECT_EQ(index->count(), 4) << "the index given is not changed";
}

TEST_F(FrequencyRemovalTest, SeveralOrNoneOrAFrequencyNotThere) {
  // No record holds 1 Hz, so three frequencies remove only two records, 1 and 4. Of these only
  // record 1 lies before the 9 MHz record, whose number therefore drops from 3 to 2.
  const int32_t several[] = {11'000'000, 5'000'000, 1};
  FrequencyRemoval r = WithoutFrequencies(records, *index, several);
  EXPECT_EQ(r.removedRecords, 2);
  EXPECT_EQ(r.records.size(), 3u);
  EXPECT_EQ(entries(*r.index)[1].RecordNumber, 2) << "9 MHz after two records removed before it";
  r = WithoutFrequencies(records, *index, {});
  EXPECT_EQ(r.records.size(), 5u);
  EXPECT_EQ(entries(*r.index), entries(*index));
  EXPECT_EQ(RecordsOfFrequency(records, 7'000'000), 2);
  EXPECT_EQ(RecordsOfFrequency(records, 1), 0);
}

class DeleteFromOpenDatabaseTest : public FrequencyRemovalTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first: it builds the index that is moved into db below.
    FrequencyRemovalTest::SetUp();
    dir.put(kRecordFileName, fixtures::Concat(kRecords));
    ASSERT_TRUE(FrequencyRecordFile::open(dir, &db.RecordFile).ok());
    // From here on the inherited index pointer is null; tests of this fixture reach the index
    // through db.
    db.FrequencyIndex = std::move(index);
  }
  platform::MemoryDataDir dir;
  OpenDatabase db;
};

TEST_F(DeleteFromOpenDatabaseTest, TheFileIsReplacedWholeAndTheOpenFileAndIndexAreTheNewOnes) {
  dir.put(kIndexFileName, {1, 2, 3});  // an unreadable index the start left alone
  EXPECT_EQ(DeleteFrequencyFromOpenDatabase(db, dir, 7'000'000), "");
  EXPECT_EQ(dir.contents(kRecordFileName),
            fixtures::Concat({kRecords[1], kRecords[3], kRecords[4]}));
  EXPECT_FALSE(dir.exists(kIndexFileName)) << "the console writes the index at exit only";
  EXPECT_FALSE(dir.exists("LISTFREQ.HRD.new"));
  ASSERT_EQ(db.RecordFile->recordCount(), 3);
  EXPECT_EQ(db.RecordFile->readRecord(1).frequency(), 9'000'000);
  ASSERT_EQ(db.FrequencyIndex->count(), 3);
  EXPECT_EQ(db.FrequencyIndex->itemAt(1)->RecordNumber, 1);
  // A rebuild works from the records, so a 7 MHz record left in the file, such as the old number
  // 2, would show up here.
  const auto rebuilt = RebuildIndex(*db.RecordFile);
  EXPECT_EQ(rebuilt->find(7'000'000).found, false) << "nothing comes back at a rebuild";
}

TEST_F(DeleteFromOpenDatabaseTest, AFailedReplacementChangesNothingAndSaysWhy) {
  // The record file was opened through dir itself and only the replacement goes through the
  // failing directory, so the records are read normally and the write is what fails.
  platform::FaultyDataDir full(&dir);
  full.failOn(platform::FileOp::kWrite, ENOSPC, "");
  const std::string error = DeleteFrequencyFromOpenDatabase(db, full, 7'000'000);
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_NE(error.find("nothing changed"), std::string::npos) << error;
  EXPECT_EQ(dir.contents(kRecordFileName), fixtures::Concat(kRecords));
  // The function returned before closing the old file or exchanging the index, so both still
  // answer as before the call.
  EXPECT_EQ(db.FrequencyIndex->count(), 4);
  EXPECT_EQ(db.RecordFile->recordCount(), 5);
}

TEST_F(DeleteFromOpenDatabaseTest, UnreadableRecordsAreNoFatalError) {
  platform::FaultyDataDir faulty(&dir);
  // Reopened through the faulty directory, because the file SetUp opened bypasses it and would not
  // meet the read failure. The failure is armed after the open, which must succeed.
  db.RecordFile.reset();
  ASSERT_TRUE(FrequencyRecordFile::open(faulty, &db.RecordFile).ok());
  faulty.failOn(platform::FileOp::kRead, EIO, kRecordFileName);
  EXPECT_EQ(DeleteFrequencyFromOpenDatabase(db, faulty, 7'000'000),
            "LISTFREQ.HRD: I/O error 5 (Input/output error); nothing changed");
  EXPECT_EQ(dir.contents(kRecordFileName), fixtures::Concat(kRecords));
}

}  // namespace
}  // namespace pr2250
