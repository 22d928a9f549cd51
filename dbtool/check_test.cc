// SPDX-License-Identifier: GPL-3.0-or-later
// check on damaged directories: each kind of problem is reported once, in one line, and
// the exit status tells clean, problems and unreadable apart.
#include "dbtool/check.h"

#include <gtest/gtest.h>

#include "database/frequency_index.h"
#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

class CheckTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    // Eighteen bytes is the least that check accepts; a shorter file is a problem of its own.
    temp.write("Plessey.SYS", Bytes(18, 0));
  }
};

// A missing index is only a note: the status stays 0, and the note is printed before the closing
// line.
TEST_F(CheckTest, ACleanDirectory) {
  writeRecords({fixtures::Record(1000, "AM"), fixtures::Record(2000, "USB")});
  const ToolRun r = run({"check"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "FREQLIST.NDX: none; the console builds the index from the records at its next "
            "start\nno problems found\n");
}

TEST_F(CheckTest, EveryKindOfDamageIsReportedOnce) {
  // Given one fault of each kind in the records and the index, check should name each
  // in one line and end with status 1.
  Bytes longComment = fixtures::Record(6000, "AM");
  // Byte 23 of a record is the comment length; 81 is one over the limit.
  longComment[23] = 81;
  Bytes longMode = fixtures::Record(7000, "AM");
  // Byte 0 is the mode length; 21 is one over the limit.
  longMode[0] = 21;
  // Records are numbered from 0 in this order, so the second 1000 Hz is record 1 and CW is record
  // 7. The three loose bytes make no ninth record, which is why the index lines speak of 8.
  writeRecords({fixtures::Record(1000, "AM"), fixtures::Record(1000, "USB"),
                fixtures::Record(1005, "AM"), fixtures::Record(30000000, "AM"),
                fixtures::Record(5000, "SSB"), longComment, longMode, fixtures::Record(8000, "CW"),
                Bytes{1, 2, 3}});
  // The fourth argument is the record an entry points at. Only the 1000 Hz entry is sound. The
  // entries ascend, so that no complaint about their order joins the expected lines.
  temp.write("FREQLIST.NDX",
             fixtures::Index(
                 {fixtures::Entry(500, "AM", 0, 99, 0), fixtures::Entry(1000, "AM", 0, 0, 0),
                  fixtures::Entry(2000, "AM", 0, 2, 0), fixtures::Entry(8000, "AM", 0, 7, 0)}));
  temp.write("Plessey.SYS", Bytes(10, 0));
  const ToolRun r = run({"check"});
  EXPECT_EQ(r.status, 1);
  // Records count as indexed by frequency, not by being pointed at: record 1 is not listed because
  // 1000 Hz has an entry, while record 2 is, although the 2000 Hz entry points at it. The 8000 Hz
  // line does not promise that the console takes the record's mode, since the bad pointers cost
  // the whole index.
  EXPECT_EQ(r.out,
            "Plessey.SYS: 10 bytes, fewer than 18; the console does not start\n"
            "LISTFREQ.HRD: record 2: frequency 1005 Hz not on a 10 Hz step\n"
            "LISTFREQ.HRD: record 3: frequency 30000000 Hz outside 0..29,999,990 Hz\n"
            "LISTFREQ.HRD: record 4: mode \"SSB\" is not in the catalogue\n"
            "LISTFREQ.HRD: record 5: comment length 81 over 80\n"
            "LISTFREQ.HRD: record 6: mode length 21 over 20\n"
            "LISTFREQ.HRD: 3 bytes of a partial record at the end are ignored\n"
            "LISTFREQ.HRD: 1000 Hz is held by records 0, 1; only record 0 can be reached\n"
            "FREQLIST.NDX: entry 500 Hz: points at record 99, past the end (8 records)\n"
            "FREQLIST.NDX: entry 2000 Hz: points at record 2, which holds 1005 Hz\n"
            "FREQLIST.NDX: entry 8000 Hz: mode \"AM\", record 7 says \"CW\"\n"
            "FREQLIST.NDX: 5 records not in the index (records 2, 3, 4, 5, 6); the console adds "
            "them at start-up\n");
}

TEST_F(CheckTest, MalformedHeadersAreNamed) {
  writeRecords({fixtures::Record(1000, "AM")});
  struct Case {
    Bytes index;
    std::string line;
  };
  // The second case has a wrong item size too, 23, yet only its type id is named: one line is
  // given for a malformed index, and the type comes before the size. The 1000 Hz record missing
  // from these indexes is not reported either.
  const Case cases[] = {
      {fixtures::Collection(10051, 31, {}, /*limit=*/-1),
       "FREQLIST.NDX: malformed: limit -1 below count 0; the console rebuilds the index and "
       "scan marks are lost\n"},
      {fixtures::Collection(10052, 23, {}),
       "FREQLIST.NDX: malformed: type id 10052, not 10051; the console rebuilds the index and "
       "scan marks are lost\n"},
      {Bytes{0x43, 0x27, 0x1F, 0x00, 0x02, 0x00, 0xE8, 0x03, 0xC8, 0x00},
       "FREQLIST.NDX: malformed: 10 bytes, shorter than the 73 its header gives; the console "
       "rebuilds the index and scan marks are lost\n"},
      {fixtures::Collection(10051, 30, {}),
       "FREQLIST.NDX: malformed: item size 30 (31 expected); the console rebuilds the index "
       "and scan marks are lost\n"},
  };
  for (const Case& c : cases) {
    temp.write("FREQLIST.NDX", c.index);
    const ToolRun r = run({"check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.line);
  }
  temp.write("TRANSMIS.MOD", Bytes{0, 0});
  // The last malformed index would otherwise add its own line. Its absence adds none, because
  // notes are printed only when there are no problems.
  std::filesystem::remove(temp.file("FREQLIST.NDX"));
  EXPECT_EQ(run({"check"}).out,
            "TRANSMIS.MOD: malformed: its first word is 0: it holds no collection\n");
}

// No record file is written here, and that alone gives status 2 rather than 1.
TEST_F(CheckTest, AMissingVitalFileIsStatusTwo) {
  const ToolRun r = run({"check"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "LISTFREQ.HRD: missing; the console does not start without it\n");
}

TEST_F(CheckTest, MoreRecordsAndFrequenciesThanTheIndexReaches) {
  std::vector<Bytes> records;
  // Frequencies rise with the record number, from 0 to 327,680 Hz, so both limits are passed in
  // file order. Record 32768 is one too many to index, which leaves 32768 distinct frequencies;
  // the first 16,380 fit, and record 16380 is the first left out. The report names eight of them
  // and then stops.
  for (int32_t n = 0; n < 32769; ++n) records.push_back(fixtures::Record(10 * n, "AM"));
  writeRecords(records);
  const ToolRun r = run({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "LISTFREQ.HRD: 32769 records; records from 32768 on cannot be indexed\n"
            "LISTFREQ.HRD: 32768 distinct frequencies, beyond the index's 16,380; records 16380, "
            "16381, 16382, 16383, 16384, 16385, 16386, 16387, ... cannot be listed\n");
}

// What one console start and exit do to the index: kept and mended as its review says,
// or rebuilt from the records; then saved.
bool RunConsoleOn(const platform::TempDir& temp) {
  platform::RealDataDir dir(temp.path());
  ObjectStream in(dir, kIndexFileName, ObjectStream::Mode::kReadOnly);
  std::unique_ptr<LongKeyCollection> index = ReadObjectOf<LongKeyCollection>(in);
  std::unique_ptr<FrequencyRecordFile> file;
  EXPECT_TRUE(FrequencyRecordFile::open(dir, &file).ok());
  // ReconcileIndex() mends the index in place and returns false when it cannot be kept; an index
  // that could not be read goes straight to the rebuild.
  const bool kept = index != nullptr && ReconcileIndex(*index, *file);
  if (!kept) index = RebuildIndex(*file);
  file->close();
  ObjectStream out(dir, kIndexFileName, ObjectStream::Mode::kCreate);
  out.putObject(index.get());
  out.close();
  return kept;
}

TEST_F(CheckTest, CheckSaysWhatTheConsoleMendsAndWhatItRebuilds) {
  // Given an index beside two records (1000 Hz LSB, 2000 Hz AM), check should say what
  // the console mends as a note and exit 0, and name what makes it rebuild the index
  // with status 1; after one console run check should find nothing in the index.
  struct Case {
    const char* name;
    std::vector<Bytes> entries;
    int status;
    std::string out;
    bool consoleKeepsTheIndex;
  };
  // The first three cases keep the index, so differences are mended and the status is 0. In the
  // fifth, the USB entry alone would be mended, but the 2000 Hz entry pointing at record 0 forces
  // a rebuild, so both lines count as problems.
  const Case cases[] = {
      {"matching",
       {fixtures::Entry(1000, "LSB", 0, 0, 1), fixtures::Entry(2000, "AM", 0, 1, 0)},
       0,
       "no problems found\n",
       true},
      {"entry USB over a record LSB",
       {fixtures::Entry(1000, "USB", 0, 0, 1), fixtures::Entry(2000, "AM", 0, 1, 0)},
       0,
       "FREQLIST.NDX: entry 1000 Hz: mode \"USB\", record 0 says \"LSB\"; the console takes "
       "the record's mode\nno problems found\n",
       true},
      {"a record not indexed",
       {fixtures::Entry(1000, "LSB", 0, 0, 1)},
       0,
       "FREQLIST.NDX: 1 records not in the index (records 1); the console adds them at "
       "start-up\nno problems found\n",
       true},
      {"an entry past the end",
       {fixtures::Entry(1000, "LSB", 0, 0, 1), fixtures::Entry(2000, "AM", 0, 2, 0)},
       1,
       "FREQLIST.NDX: entry 2000 Hz: points at record 2, past the end (2 records)\n",
       false},
      {"an entry at another frequency's record",
       {fixtures::Entry(1000, "USB", 0, 0, 1), fixtures::Entry(2000, "AM", 0, 0, 0)},
       1,
       "FREQLIST.NDX: entry 1000 Hz: mode \"USB\", record 0 says \"LSB\"\n"
       "FREQLIST.NDX: entry 2000 Hz: points at record 0, which holds 1000 Hz\n",
       false},
      {"entries out of order",
       {fixtures::Entry(2000, "AM", 0, 1, 0), fixtures::Entry(1000, "LSB", 0, 0, 1)},
       1,
       "FREQLIST.NDX: entries not in strictly ascending frequency order, or duplicates "
       "allowed; the console rebuilds the index and scan marks are lost\n",
       false},
  };
  // LSB and USB must be in the catalogue, or the modes themselves would be reported.
  writeCatalogue(temp, {"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"});
  for (const Case& c : cases) {
    // Both files are written afresh for each case, since the console run of the case before saved
    // its own index.
    writeRecords({fixtures::Record(1000, "LSB"), fixtures::Record(2000, "AM")});
    temp.write("FREQLIST.NDX", fixtures::Index(c.entries));
    const ToolRun before = run({"check"});
    EXPECT_EQ(before.status, c.status) << c.name;
    EXPECT_EQ(before.out, c.out) << c.name;
    // This call also saves the mended or rebuilt index, so it has to stand between the two checks.
    EXPECT_EQ(RunConsoleOn(temp), c.consoleKeepsTheIndex) << c.name;
    const ToolRun after = run({"check"});
    EXPECT_EQ(after.status, 0) << c.name;
    EXPECT_EQ(after.out, "no problems found\n") << c.name;
  }
}

TEST_F(CheckTest, WhatTheConsoleMendsIsSaidBesideOtherProblems) {
  writeCatalogue(temp, {"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"});
  // 2005 Hz is off the 10 Hz step, which makes the status 1 without harming the index. The lines
  // on what is mended are still printed, unlike notes, and the mode line keeps its promise because
  // the index itself will be kept.
  writeRecords({fixtures::Record(1000, "LSB"), fixtures::Record(2005, "AM")});
  temp.write("FREQLIST.NDX", fixtures::Index({fixtures::Entry(1000, "USB", 0, 0, 1)}));
  const ToolRun r = run({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "LISTFREQ.HRD: record 1: frequency 2005 Hz not on a 10 Hz step\n"
            "FREQLIST.NDX: entry 1000 Hz: mode \"USB\", record 0 says \"LSB\"; the console "
            "takes the record's mode\n"
            "FREQLIST.NDX: 1 records not in the index (records 1); the console adds them at "
            "start-up\n");
}

}  // namespace
}  // namespace pr2250::dbtool
