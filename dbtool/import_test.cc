// SPDX-License-Identifier: GPL-3.0-or-later
// Importing rows: new frequencies, duplicates in the file, frequencies already in the
// database with and without --replace, every refusal with its line, --skip-bad,
// --dry-run and the limits of the index and the record file.
#include "dbtool/import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "database/file_layout.h"
#include "dbtool/dbtool_fixture.h"
#include "platform/system/data_folder_lock.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/system/faulty_data_dir.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// One decoded index entry, so that a test can compare a whole index, order included, with a
// literal list. `record` is the zero-based position in the record file, `mark` the scan mark as
// stored, and `mode` the name without its length byte.
struct Entry {
  int32_t frequency;
  int16_t record;
  uint16_t mark;
  std::string mode;
  bool operator==(const Entry&) const = default;
};

// The entries of an index file, by the documented offsets.
std::vector<Entry> indexEntries(const Bytes& file) {
  std::vector<Entry> out;
  // The entry count is the little-endian word at bytes 4 and 5, and the entries follow from byte
  // 10. Neither the count nor a name's length is checked against the file's size, so this is for
  // files expected to be well formed.
  const int count = file[4] | (file[5] << 8);
  namespace at = file_layout::index_entry;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = file.data() + 10 + at::kSize * static_cast<size_t>(i);
    const uint8_t* f = e + at::kFrequency;
    // Multi-byte fields are put together byte by byte, low byte first, so the result depends
    // neither on the host's byte order nor on alignment. The mode is a length byte followed by
    // that many characters.
    out.push_back(
        {static_cast<int32_t>(f[0] | (f[1] << 8) | (f[2] << 16) | (f[3] << 24)),
         static_cast<int16_t>(e[at::kRecordNumber] | (e[at::kRecordNumber + 1] << 8)),
         static_cast<uint16_t>(e[at::kScanMark] | (e[at::kScanMark + 1] << 8)),
         std::string(reinterpret_cast<const char*>(e + at::kModeName + 1), e[at::kModeName])});
  }
  return out;
}

// Records are 121 bytes with nothing before the first, so record 2 is bytes 242 to 362. The file
// must hold at least n + 1 records, or the iterators run past its end; assert the size before
// calling.
Bytes recordAt(const Bytes& file, int n) {
  return Bytes(file.begin() + 121 * n, file.begin() + 121 * (n + 1));
}

// The comment's length is read from byte 23 and its text starts at byte 25. One length byte is
// enough here because a comment over 80 bytes is refused.
std::string commentOf(const Bytes& record) {
  return std::string(reinterpret_cast<const char*>(record.data() + 25), record[23]);
}

class ImportTest : public DbToolTest {
 protected:
  // The memory reserve, 1 MiB, that the index growth test installs; its fake heap gauge is set
  // just 4,096 bytes above it.
  static constexpr int64_t kReserve = 1 << 20;
  // Record 0 is 5,505,000 Hz VOLMET, marked for scanning in FREQLIST.NDX.
  void SetUp() override {
    DbToolTest::SetUp();
    writeRecords({fixtures::Record(5505000, "VOLMET", 1, "Shannon")});
    temp.write("FREQLIST.NDX", fixtures::Index({fixtures::Entry(5505000, "VOLMET", 1, 0, 1)}));
  }

  static constexpr const char* kRows =
      "frequency_hz,mode,comment,scan\r\n"
      "9410000,AM,BBC,1\r\n"
      "5505000,USB,Replaced,0\r\n"
      "9410000,AM,Again,0\r\n"
      "3000000,CW,Low,\r\n";
};

TEST_F(ImportTest, NewFrequenciesAreAppendedInFileOrderAndIndexedInFrequencyOrder) {
  const ToolRun r = importText(kRows);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "added 2, replaced 0, unchanged 2, refused 0\n");
  EXPECT_NE(r.err.find("line 3: 5505000 Hz is already in the database (record 0); --replace"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("line 4: 9410000 Hz is already on line 2; skipped"), std::string::npos);

  const Bytes file = temp.read("LISTFREQ.HRD");
  ASSERT_EQ(file.size(), 3u * 121);
  EXPECT_EQ(recordAt(file, 0), fixtures::Record(5505000, "VOLMET", 1, "Shannon"));
  EXPECT_EQ(commentOf(recordAt(file, 1)), "BBC");
  EXPECT_EQ(commentOf(recordAt(file, 2)), "Low");
  // Record numbers follow the list while entries follow the frequency: 3000000 Hz came last and is
  // record 2, yet it is the first entry. The old record keeps number 0 and its mark.
  EXPECT_EQ(indexEntries(temp.read("FREQLIST.NDX")),
            (std::vector<Entry>{
                {3000000, 2, 0, "CW"}, {5505000, 0, 1, "VOLMET"}, {9410000, 1, 1, "AM"}}));
  EXPECT_FALSE(temp.exists("FREQLIST.NDX.new"));
}

TEST_F(ImportTest, ReplaceOverwritesInPlaceKeepingRecordNumberAndScanMark) {
  const ToolRun r = importText(kRows, {"--replace"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "added 2, replaced 1, unchanged 1, refused 0\n");
  const Bytes file = temp.read("LISTFREQ.HRD");
  ASSERT_EQ(file.size(), 3u * 121);
  const Bytes replaced = recordAt(file, 0);
  // A record starts with the mode as a length byte and its characters, here 3 and "USB".
  EXPECT_EQ(replaced[0], 3);
  EXPECT_EQ(std::string(replaced.begin() + 1, replaced.begin() + 4), "USB");
  EXPECT_EQ(replaced[21], 0);  // the row's class
  EXPECT_EQ(commentOf(replaced), "Replaced");
  // The replaced frequency is entry 1 because 3000000 Hz now sorts before it. Its mode follows the
  // row, but its mark stays 1 although the row says scan 0.
  EXPECT_EQ(indexEntries(temp.read("FREQLIST.NDX"))[1], (Entry{5505000, 0, 1, "USB"}));
}

TEST_F(ImportTest, DryRunReportsAndWritesNothing) {
  // The list is put in the folder before the names are taken; otherwise list.in itself would show
  // up as a new file in the comparison at the end.
  writeText("list.in", kRows);
  const Bytes records = temp.read("LISTFREQ.HRD");
  const Bytes index = temp.read("FREQLIST.NDX");
  const std::vector<std::string> names = temp.names();
  const ToolRun r = importText(kRows, {"--dry-run", "--replace"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "would add 2, would replace 1, unchanged 1, refused 0\n");
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), records);
  EXPECT_EQ(temp.read("FREQLIST.NDX"), index);
  EXPECT_EQ(temp.names(), names);
}

TEST_F(ImportTest, EveryRefusalIsReportedWithItsLineAndNothingIsWritten) {
  const std::string rows =
      "frequency_hz,mode,comment\n"
      "7000000,USB,\"two\n"
      "lines\"\n"                   // the row of lines 2-3 is good
      "7000005,USB,x\n"             // 4
      "30000000,USB,x\n"            // 5
      "-10,USB,x\n"                 // 6
      "7000010,SSB,x\n"             // 7
      "7000020,USB,\xE2\x82\xAC\n"  // 8: the euro sign
      "7000030,USB," +
      std::string(81, 'c') +
      "\n"                         // 9
      "7000040,,no mode\n"         // 10
      "abc,USB,x\n"                // 11
      "7000050,USB,\xC3\n"         // 12: not UTF-8
      "7000060,usb,lower case\n";  // 13: taken, as the console's mode field would
  const ToolRun r = importText(rows, {"--exact"});
  EXPECT_EQ(r.status, 1);
  const std::string file = temp.file("list.in") + ": ";
  EXPECT_EQ(r.err, file + "line 4: refused: the frequency is not on a 10 Hz step\n" + file +
                       "line 5: refused: the frequency 30000000 Hz is outside 0..29,999,990 Hz\n" +
                       file +
                       "line 6: refused: the frequency -10 Hz is outside 0..29,999,990 Hz\n" +
                       file + "line 7: refused: the mode \"SSB\" is not in the catalogue\n" + file +
                       "line 8: refused: the comment holds U+20AC, which CP437 cannot hold\n" +
                       file + "line 9: refused: the comment is 81 bytes, over 80\n" + file +
                       "line 10: refused: no mode (--mode NAME gives one)\n" + file +
                       "line 11: refused: no frequency in \"abc\"\n" + file +
                       "line 12: refused: text that is not valid UTF-8\n");
  // Without --skip-bad one refusal holds back the good rows too, so the summary says "would add"
  // and the file keeps its single record of 121 bytes.
  EXPECT_EQ(r.out,
            "nothing written: 9 rows were refused (--skip-bad writes the others)\n"
            "would add 2, would replace 0, unchanged 0, refused 9\n");
  EXPECT_EQ(temp.read("LISTFREQ.HRD").size(), 121u);

  // With --skip-bad the two good rows are written, but the exit status is still 1, so a script can
  // tell that rows were left out.
  const ToolRun skipped = importText(rows, {"--skip-bad", "--exact"});
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.out, "added 2, replaced 0, unchanged 0, refused 9\n");
  const Bytes after = temp.read("LISTFREQ.HRD");
  ASSERT_EQ(after.size(), 3u * 121);
  // The bare line feed in the list is stored as carriage return and line feed, which makes the
  // stored comment one byte longer than the text given.
  EXPECT_EQ(commentOf(recordAt(after, 1)), "two\r\nlines");
  EXPECT_EQ(commentOf(recordAt(after, 2)), "lower case");
  // Byte 1 is the first letter of the stored mode: "usb" from the list is kept under the
  // catalogue's spelling.
  EXPECT_EQ(recordAt(after, 2)[1], 'U');
}

// Letter case does not matter in either option: "am" finds AM, and the rename given for "ssb"
// applies to a row that says SSB. Both new frequencies lie below 5505000 Hz, so they are entries 0
// and 1 while their records are 1 and 2.
TEST_F(ImportTest, ModeAndMapNameTheModes) {
  const ToolRun r = importText("frequency_hz,mode\n4000000,\n4000010,SSB\n",
                               {"--mode", "am", "--map", "ssb=USB"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<Entry> entries = indexEntries(temp.read("FREQLIST.NDX"));
  EXPECT_EQ(entries[0], (Entry{4000000, 1, 0, "AM"}));
  EXPECT_EQ(entries[1], (Entry{4000010, 2, 0, "USB"}));

  // A default mode that the catalogue lacks fails the whole command with status 2 and a message
  // without a line number, rather than refusing the rows that need it one at a time.
  const ToolRun unknown = importText("frequency_hz,mode\n4000020,\n", {"--mode", "SSB"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "pr2250rc-db: the mode \"SSB\" is not in the catalogue\n");
}

// The records take the frequencies 0 to 163,790 Hz, one index entry each, which is the index's
// limit of 16,380. The list's first row, 100 Hz, is already record 10 and so needs no new entry.
TEST_F(ImportTest, AFullIndexRefusesNewFrequencies) {
  std::vector<Bytes> records;
  for (int32_t n = 0; n < 16380; ++n) records.push_back(fixtures::Record(10 * n, "AM"));
  writeRecords(records);
  // Given 25 new frequencies, the first ten refusals are listed and the rest counted once;
  // a refusal of another reason keeps its own line.
  std::string list = "frequency_hz,mode\n100,AM\n";
  for (int n = 0; n < 25; ++n) list += std::to_string(20'000'000 + 10 * n) + ",AM\n";
  list += "21000000,SSB\n";
  const ToolRun r = importText(list, {"--skip-bad"});
  EXPECT_EQ(r.status, 1);
  for (int line = 3; line <= 12; ++line) {
    EXPECT_NE(r.err.find("line " + std::to_string(line) +
                         ": refused: the index is full (16,380 frequencies)\n"),
              std::string::npos)
        << line;
  }
  EXPECT_EQ(r.err.find("line 13: refused: the index is full"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": 15 more rows refused: the index is full (16,380 frequencies)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("line 28: refused: the mode \"SSB\""), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("refused 26"), std::string::npos) << r.out;
  EXPECT_EQ(temp.read("LISTFREQ.HRD").size(), 16380u * 121);
}

// Record numbers are signed 16-bit values in the index, so 32,767 is the highest, and 32,768
// records use up the numbers from 0. A new one is refused as a row, with status 1.
TEST_F(ImportTest, AFullRecordFileRefusesNewRecords) {
  // 32,768 records of one frequency: one index entry, but no room for another record.
  writeRecords(std::vector<Bytes>(32768, fixtures::Record(5505000, "VOLMET")));
  const ToolRun r = importText("frequency_hz,mode\n20000000,AM\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 2: refused: the record file is full (32,768 records)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(temp.read("LISTFREQ.HRD").size(), 32768u * 121);
}

// Given an index whose array cannot grow for the new entries (the memory reserve refuses),
// should say so and change nothing, rather than write records the index leaves out.
TEST_F(ImportTest, AnIndexThatCannotGrowForTheNewEntriesChangesNothing) {
  // With room for one entry and growth in steps of 200, the second entry makes the array grow to 1
  // + 200 = 201 places.
  const Bytes index = fixtures::Collection(10051, 31, {fixtures::Entry(5505000, "VOLMET", 1, 0, 1)},
                                           /*limit=*/1, /*delta=*/200);
  temp.write("FREQLIST.NDX", index);
  const Bytes records = temp.read("LISTFREQ.HRD");
  // Declared outside the block so that the result outlives the gauge and the reserve, which are
  // lifted again before the files are compared.
  ToolRun r;
  {
    const platform::FakeHeapGauge heap(kReserve + 4096);  // less than 201 entries' array
    const platform::ScopedHeapGauge installed{heap};
    const platform::ScopedLowMemoryReserve reserve{kReserve};
    r = importText("frequency_hz,mode\n9410000,AM\n");
  }
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("FREQLIST.NDX: no memory for 2 entries; nothing changed"), std::string::npos)
      << r.err;
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), records);
  EXPECT_EQ(temp.read("FREQLIST.NDX"), index);
}

// The test process itself holds the lock in the console's place, so the message is expected to
// name this program and its own process number.
TEST_F(ImportTest, AFolderInUseIsRefusedWithOneLineAndLeftAlone) {
  platform::DataFolderLock console;
  ASSERT_TRUE(platform::DataFolderLock::acquire(temp.path(), &console).ok());
  const Bytes records = temp.read("LISTFREQ.HRD");
  const ToolRun r = importText(kRows);
  EXPECT_EQ(r.status, 2);
  // Searching backwards from position 0 can match only at the start, so this checks a prefix. The
  // path is made canonical because the message shows it resolved, which differs from temp.path()
  // if that contains a symbolic link.
  EXPECT_EQ(
      r.err.rfind("pr2250rc-db: data folder " + std::filesystem::canonical(temp.path()).string() +
                      " is in use by dbtool_tests",
                  0),
      0u)
      << r.err;
  EXPECT_NE(r.err.find("(process " + std::to_string(::getpid()) + ")\n"), std::string::npos);
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), records);
  // `console` is still in scope here, so the list is read while the lock is held.
  EXPECT_EQ(run({"list"}).status, 0);  // reading needs no lock
}

TEST_F(ImportTest, AFolderWithoutRecordsGetsANewDatabase) {
  std::filesystem::remove(temp.file("LISTFREQ.HRD"));
  std::filesystem::remove(temp.file("FREQLIST.NDX"));
  const ToolRun r = importText("frequency_hz,mode\n20000000,AM\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(temp.read("LISTFREQ.HRD").size(), 121u);
  // With no old records the first row becomes record 0.
  EXPECT_EQ(indexEntries(temp.read("FREQLIST.NDX")), (std::vector<Entry>{{20000000, 0, 0, "AM"}}));
}

// The import's files as they stand.
struct Database {
  Bytes records;
  // Kept apart from the bytes because a missing index is an accepted outcome of a failed import,
  // while a present one must match exactly.
  bool hasIndex = false;
  Bytes index;
  bool operator==(const Database&) const = default;
};

class ImportFaultTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    temp.write("Plessey.SYS", Bytes(18, 0));  // so that check finds a whole data set
  }
  Database database(const platform::TempDir& dir) const {
    return {dir.read("LISTFREQ.HRD"), dir.exists("FREQLIST.NDX"), dir.read("FREQLIST.NDX")};
  }
  // Undoes whatever the previous round left, including a missing index and leftover .new files;
  // removing a file that is not there is no error. The index is written back without looking at
  // `old.hasIndex`, so `old` must come from a folder that had one.
  void restore(const Database& old) {
    temp.write("LISTFREQ.HRD", old.records);
    temp.write("FREQLIST.NDX", old.index);
    std::filesystem::remove(temp.file("LISTFREQ.HRD.new"));
    std::filesystem::remove(temp.file("FREQLIST.NDX.new"));
  }
  // The import of kRows with --replace through `dir`.
  ToolRun importThrough(platform::DataDir& dir) {
    // The list is written by the fixture and not through `dir`, so a planned fault can't hit it or
    // use up one of the calls that are let through.
    writeText("list.in", kRows);
    std::istringstream in;
    std::ostringstream out, err;
    ToolRun r;
    r.status = RunDbToolOn(&dir, {"-C", temp.path(), "import", "--replace", temp.file("list.in")},
                           platform::TextCharset::kUtf8, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  // What the import gives when nothing fails, made in a copy of the folder.
  Database imported() {
    platform::TempDir copy;
    for (const char* name : {"LISTFREQ.HRD", "FREQLIST.NDX", "TRANSMIS.MOD"}) {
      copy.write(name, temp.read(name));
    }
    // The length comes from strlen, so the terminating zero does not become part of the list.
    copy.write("list.in", std::vector<uint8_t>(kRows, kRows + std::strlen(kRows)));
    EXPECT_EQ(runIn(copy, {"import", "--replace", copy.file("list.in")}).status, 0);
    // The bytes are read into the result before `copy` goes out of scope, so they can be compared
    // after the copied folder is done with.
    return database(copy);
  }
};

// Given a full disk or an I/O error at any file operation of an import, should leave the
// old records (with their index or none) or the new records (with the new index or none),
// never a mix, say which with the exit status, and leave a database check passes.
TEST_F(ImportFaultTest, AFailureAnywhereLeavesTheOldOrTheNewDatabaseAndSaysWhich) {
  const Database old = database(temp);
  const Database fresh = imported();
  // If both record files were equal, the loop below could not tell an import that took effect from
  // one that did not.
  ASSERT_NE(fresh.records, old.records);
  using platform::FileOp;
  int unchanged = 0, recordsOnly = 0;
  for (FileOp op : {FileOp::kReplace, FileOp::kWrite, FileOp::kSync, FileOp::kRemove,
                    FileOp::kSyncFolder, FileOp::kCommit, FileOp::kClose}) {
    for (int code : {ENOSPC, EIO}) {
      // `okCalls` lets that many calls of the operation succeed first, so the fault moves from the
      // first call to the third. Where an import makes fewer calls, nothing fails and the run must
      // end as a full success, which the second branch accepts. In all there are 7 operations x 2
      // codes x 3 positions = 42 runs.
      for (int okCalls = 0; okCalls < 3; ++okCalls) {
        SCOPED_TRACE(::testing::Message()
                     << "op " << static_cast<int>(op) << " code " << code << " after " << okCalls);
        restore(old);
        platform::RealDataDir real(temp.path());
        platform::FaultyDataDir faulty(&real);
        faulty.failOn(op, code, "", okCalls);
        const ToolRun r = importThrough(faulty);
        const Database now = database(temp);
        // The record file decides which outcome is expected. Old records require status 2 and
        // either the old index or none.
        if (now.records == old.records) {
          EXPECT_EQ(r.status, 2) << r.err;
          EXPECT_TRUE(!now.hasIndex || now.index == old.index);
          if (r.status == 2 && r.err.find("nothing changed") != std::string::npos) ++unchanged;
        } else {
          EXPECT_EQ(now.records, fresh.records);
          EXPECT_TRUE(!now.hasIndex || now.index == fresh.index);
          // New records with the new index count as success even if a fault occurred on the way;
          // without an index the status is 3, since the index has to be rebuilt.
          EXPECT_EQ(r.status, now.hasIndex ? 0 : 3) << r.err;
          if (!now.hasIndex) {
            ++recordsOnly;
            EXPECT_NE(r.err.find("the new records are in place, the index is not"),
                      std::string::npos)
                << r.err;
          }
        }
        EXPECT_FALSE(temp.exists("LISTFREQ.HRD.new"));
        // A database left without its index must pass the check too. The second run is made only
        // when the expectation fails, to show what it printed.
        EXPECT_EQ(run({"check"}).status, 0) << run({"check"}).out;
      }
    }
  }
  // These two guard against an empty pass: if the faults stopped reaching the import, each round
  // would succeed and the loop alone would not notice.
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(recordsOnly, 0);
}

TEST_F(ImportTest, AFolderThatTakesNoNewFileIsRefusedBeforeAnythingIsWritten) {
  const Bytes records = temp.read("LISTFREQ.HRD");
  const Bytes index = temp.read("FREQLIST.NDX");
  // The list must be in place before the folder stops taking new files.
  writeText("list.in", kRows);
  if (!temp.refuseNewFiles()) GTEST_SKIP() << "the folder cannot be made to refuse new files";
  const ToolRun r = run({"import", "--replace", temp.file("list.in")});
  // New files are allowed again right after the run, before any expectation is checked.
  temp.allowNewFiles();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("LISTFREQ.HRD.new: I/O error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing changed"), std::string::npos) << r.err;
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), records);
  EXPECT_EQ(temp.read("FREQLIST.NDX"), index);
}

// One record more than in the full-file test gives record number 32,768, which a signed 16-bit
// field cannot hold. The existing file is then the problem, not the row, so the whole import ends
// with status 2.
TEST_F(ImportTest, ARecordFileBeyondTheIndexsReachIsRefusedPointingToCheck) {
  writeRecords(std::vector<Bytes>(32769, fixtures::Record(5505000, "VOLMET")));
  const ToolRun r = importText("frequency_hz,mode\n20000000,AM\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("LISTFREQ.HRD: 32769 records, more than the index can reach"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("pr2250rc-db check"), std::string::npos);
  EXPECT_EQ(temp.read("LISTFREQ.HRD").size(), 32769u * 121);
}

}  // namespace
}  // namespace pr2250::dbtool
