// SPDX-License-Identifier: GPL-3.0-or-later
// SaveRecord: the overwrite questions, the edited-record and append paths, the refusals
// that keep both files unchanged, and a record on the disk before success is reported.
#include "database_window/save_record.h"

#include <gtest/gtest.h>

#include "database_window/database_commands.h"
#include "database_window/entry_dialog_fixture.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/system/scoped_language.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using fixtures::Bytes;
using fixtures::Record;

// Saves into a file of three records whose entry 1 carries a scan mark and class flags, so a test
// can tell an entry that was updated from one that was built anew.
class SaveRecordTest : public EntryDialogTest {
 protected:
  // 0: 7 MHz CW, 1: 14.23567 MHz USB (scan-marked), 2: 21 MHz AM.
  void SetUp() override {
    // The third argument gives the class flags: record 1 has 1, while the new records in the tests
    // below have 0.
    useRecords({Record(7'000'000, "CW", 0, "first"), Record(14'235'670, "USB", 1, "old comment"),
                Record(21'000'000, "AM")},
               {1});
  }
  // Presses Save in `d` with the answers to its questions scripted first.
  bool save(EntryDialog* d, std::vector<uint16_t> answers = {}) {
    // One look comes before the first answer and one after each, so every question is on a kept
    // screen before its key closes it. With two answers that makes three screens.
    lookAtScreen();
    for (uint16_t k : answers) {
      input.key(k);
      lookAtScreen();
    }
    // The answers have to be scripted before this command runs, because SaveRecord waits inside
    // its message boxes until a key comes.
    app.putEvent(toolkit::Event::command(cmSaveEntry));
    run();
    EXPECT_TRUE(input.empty()) << "every scripted answer was asked for";
    // The dialog closes after a successful save and stays open after a refused one, so a closed
    // dialog stands for a saved record.
    return !isOpen(d);
  }
};

TEST(SaveRecordTextTest, QuestionsInTheOperatorsLanguageWithTheirMarks) {
  struct Case {
    const char* locale;
    // A plain function pointer takes the named functions and also lambdas without captures, which
    // supply the frequency that FrequencyOutOfRangeText() needs.
    std::string (*text)();
    std::string shown;
  };
  // Some literals are split after \x03 because the next character is a hexadecimal digit: the
  // escape would run on and take the D and e of "De" as part of its number.
  const Case cases[] = {
      {"nl_NL.UTF-8", FrequencyExistsText,
       "\x03"
       "De frequentie komt in het bestand reeds voor.\r\x03Oude frequentie overschrijven ?."},
      {"nl_NL.UTF-8", KeepOldCommentText, "\x03Oude commentaar overnemen ?"},
      {"nl_NL.UTF-8", RecordChangedText, "\x03Record is gewijzigd.\r\r\x03 Wijzigingen bewaren ?"},
      {"C.UTF-8", FrequencyExistsText,
       "\x03This frequency is already in the database.\r\x03Overwrite the old record?"},
      {"C.UTF-8", KeepOldCommentText, "\x03Keep the old comment?"},
      {"C.UTF-8", RecordChangedText, "\x03The record has changed.\r\r\x03 Save the changes?"},
      {"C.UTF-8", [] { return FrequencyOutOfRangeText(99'999'000); },
       "\x03The receiver cannot tune to 99.999.000 Hz:\r\x03"
       "0 to 29.999.990 Hz."},
      {"nl_NL.UTF-8", [] { return FrequencyOutOfRangeText(-10); },
       "\x03"
       "De ontvanger kan niet afstemmen op -10 Hz:\r\x03"
       "0 tot en met 29.999.990 Hz."},
  };
  for (const Case& c : cases) {
    // Holds for one pass of the loop, so each case is read under its own locale.
    const platform::ScopedLanguage language(c.locale);
    ASSERT_TRUE(language.installed()) << c.locale << " is missing: run scripts/setup";
    EXPECT_EQ(c.text(), c.shown) << c.locale;
  }
}

// One set of answers to the overwrite question and, after a Yes, to the one about the old comment,
// with the outcome they should lead to.
struct OverwriteCase {
  const char* name;
  std::vector<uint16_t> answers;
  bool saved;
  const char* comment;  // of record 1 afterwards
  bool secondAsked;
  // googletest finds this by its name and prints the case's name in messages instead of the
  // struct's raw bytes.
  friend void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }
};

class OverwriteTest : public SaveRecordTest, public ::testing::WithParamInterface<OverwriteCase> {};

// Under a Dutch locale, so that the questions are seen as the DOS console asked them.
TEST_P(OverwriteTest, NewRecordForAFrequencyInTheDatabase) {
  const platform::ScopedLanguage dutch("nl_NL.UTF-8");
  ASSERT_TRUE(dutch.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
  const OverwriteCase& c = GetParam();
  const Bytes before = file();
  // Has record 1's frequency but another mode, other class flags and another comment, so each
  // field shows whether it came from the new record or the old one.
  const Bytes fresh = Record(14'235'670, "RTTY", 0, "new");
  EntryDialog* d = openNew(fresh);
  EXPECT_EQ(save(d, c.answers), c.saved);
  EXPECT_TRUE(seen("De frequentie komt in het bestand reeds voor."));
  EXPECT_TRUE(seen("Oude frequentie overschrijven ?."));
  EXPECT_EQ(seen("Oude commentaar overnemen ?"), c.secondAsked);
  ASSERT_EQ(file().size(), before.size()) << "nothing is appended";
  if (!c.saved) {
    EXPECT_EQ(file(), before);
    EXPECT_EQ(entry(1).modeName(), "USB");
    return;
  }
  // Keeping the old comment changes nothing else: the record written still has the new mode RTTY
  // and class flags 0.
  Bytes expected = fresh;
  if (std::string(c.comment) != "new") expected = Record(14'235'670, "RTTY", 0, c.comment);
  EXPECT_EQ(recordInFile(1), expected);
  EXPECT_EQ(recordInFile(0), Record(7'000'000, "CW", 0, "first"));
  // The entry takes only the mode from the new record. Record number, scan mark and class flags
  // stay, so the entry still has flags 1 although its record now has 0.
  const IndexEntry e = entry(1);
  EXPECT_EQ(e.modeName(), "RTTY");
  EXPECT_EQ(e.RecordNumber, 1);
  EXPECT_EQ(e.ScanMark, 7);
  EXPECT_EQ(e.ClassFlags, 1) << "the entry keeps its class flags";
  // No entry changed its position, so the list is redrawn once and its focus is not moved.
  EXPECT_EQ(list.redraws, 1);
  EXPECT_TRUE(list.focused.empty());
}

// Enter presses Yes, the default, and Tab first moves on to No. Esc is not a Yes either: at the
// first question it stops the save, at the second it only lets the new comment stand.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverwriteTest,
    ::testing::Values(
        OverwriteCase{"NoLeavesEverything", {kb::kTab, kb::kEnter}, false, "", false},
        OverwriteCase{"EscAtTheFirstLeavesEverything", {kb::kEsc}, false, "", false},
        OverwriteCase{
            "YesThenNoTakesTheNewComment", {kb::kEnter, kb::kTab, kb::kEnter}, true, "new", true},
        OverwriteCase{
            "YesThenYesKeepsTheOldComment", {kb::kEnter, kb::kEnter}, true, "old comment", true},
        OverwriteCase{"EscAtTheSecondCountsAsNo", {kb::kEnter, kb::kEsc}, true, "new", true}),
    [](const ::testing::TestParamInfo<OverwriteCase>& info) {
      // The name becomes part of the test's name, so it may hold only letters, digits and
      // underscores.
      return std::string(info.param.name);
    });

TEST_F(SaveRecordTest, EditedRecordIsOverwrittenInPlace) {
  EntryDialog* d = openRecord(1);
  // Tab goes from the mode to the comment and End to the end of its line, so the exclamation mark
  // is added after the old text.
  input.key(kb::kTab);
  input.key(kb::kEnd);
  input.type("!");
  run();
  const IndexEntry indexBefore = *db.FrequencyIndex->itemAt(1);
  EXPECT_TRUE(save(d));
  EXPECT_EQ(recordInFile(1), Record(14'235'670, "USB", 1, "old comment!"));
  EXPECT_EQ(file().size(), 3u * 121);
  // Frequency and mode are the same as before, so the entry that overwrite() puts back equals the
  // old one, scan mark included.
  EXPECT_EQ(*db.FrequencyIndex->itemAt(1), indexBefore);
  EXPECT_EQ(list.redraws, 1);
}

TEST_F(SaveRecordTest, EditedModeChangesOnlyTheEntrysMode) {
  EntryDialog* d = openRecord(1);
  input.key(kb::kBack);  // the whole text is selected
  input.type("cw");
  run();
  EXPECT_TRUE(save(d));
  const IndexEntry e = entry(1);
  EXPECT_EQ(e.modeName(), "CW");
  EXPECT_EQ(e.ScanMark, 7);
  EXPECT_EQ(e.RecordNumber, 1);
  EXPECT_EQ(decoded(recordInFile(1)).modeName(), "CW");
  // Going from USB to CW shortens the name. Comparing the whole array, not just the text, shows a
  // byte of the old name left behind it.
  std::array<uint8_t, kModeNameBytes> rebuilt{};
  SetLengthPrefixedText(rebuilt, "CW");
  EXPECT_EQ(e.ModeName, rebuilt) << "the bytes past the text are zero, as in a rebuilt entry";
}

TEST_F(SaveRecordTest, EditedRecordWithAnotherFrequencyReplacesItsEntry) {
  EntryDialog* d = openRecord(0);
  // Changes what the controls hold, while sourceRecord still has 7 MHz. SaveRecord finds no entry
  // for 9 MHz, so replaceEdited() looks up the old one by 7 MHz and reuses its record number.
  d->setData(Record(9'000'000, "FAX"));
  EXPECT_TRUE(SaveRecord(*d, &list));
  EXPECT_EQ(recordInFile(0), Record(9'000'000, "FAX"));
  ASSERT_EQ(db.FrequencyIndex->count(), 3);
  // With 7 MHz removed, 9 MHz is the lowest frequency and takes position 0 again.
  EXPECT_EQ(entry(0).Frequency, 9'000'000);
  EXPECT_EQ(entry(0).RecordNumber, 0);
  EXPECT_EQ(entry(1).Frequency, 14'235'670);
}

TEST_F(SaveRecordTest, EditedRecordWhoseEntryIsGoneIsNotWritten) {
  EntryDialog* d = openRecord(0);
  // Makes 5 MHz the frequency being edited, for which the index has no entry. replaceEdited() must
  // give up before it writes, since it has no record number to write to.
  d->showRecord(decoded(Record(5'000'000, "CW")));
  const Bytes before = file();
  EXPECT_FALSE(SaveRecord(*d, &list));
  EXPECT_EQ(file(), before);
  EXPECT_EQ(db.FrequencyIndex->count(), 3);
}

TEST_F(SaveRecordTest, NewFrequencyIsAppendedAndFocusedInFrequencyOrder) {
  const Bytes fresh = Record(10'000'000, "FAX", 0, "line one\r\nline two");
  EntryDialog* d = openNew(fresh);
  EXPECT_TRUE(save(d));
  EXPECT_FALSE(seen("De frequentie komt in het bestand reeds voor."));
  ASSERT_EQ(file().size(), 4u * 121);
  EXPECT_EQ(recordInFile(3), fresh);
  ASSERT_EQ(db.FrequencyIndex->count(), 4);
  // The record goes to the end of the file as number 3, but its entry sorts between 7 and 14.23567
  // MHz at position 1: file order and index order differ.
  const IndexEntry e = entry(1);
  EXPECT_EQ(e.Frequency, 10'000'000);
  EXPECT_EQ(e.modeName(), "FAX");
  EXPECT_EQ(e.RecordNumber, 3);
  EXPECT_EQ(e.ScanMark, 0);
  EXPECT_EQ(entry(2).ScanMark, 7) << "the marked entry moved up with its mark";
  EXPECT_EQ(list.focused, std::vector<int>{1});
}

TEST_F(SaveRecordTest, SavedRecordIsOnTheDiskBeforeSuccess) {
  const int syncs = faulty.calls(platform::FileOp::kSync);
  EXPECT_TRUE(save(openNew(Record(10'000'000, "FAX"))));
  EXPECT_EQ(faulty.calls(platform::FileOp::kSync), syncs + 1);
  // From here on a sync of the record file fails. The next save uses a frequency not yet in the
  // index, so it appends without a question.
  faulty.failOn(platform::FileOp::kSync, 5, kRecordFileName);
  EntryDialog* d = openNew(Record(11'000'000, "FAX"));
  EXPECT_THROW(static_cast<void>(SaveRecord(*d, &list)), platform::IoFailure)
      << "a record that did not reach the disk ends the program, it is not reported saved";
}

TEST_F(SaveRecordTest, FailingWriteIsARunTimeIoError) {
  faulty.failOn(platform::FileOp::kWrite, 28, kRecordFileName);
  EntryDialog* d = openNew(Record(10'000'000, "FAX"));
  try {
    // SaveRecord is nodiscard, so the cast is needed to drop a result that never arrives when it
    // throws.
    static_cast<void>(SaveRecord(*d, &list));
    FAIL() << "no I/O error";
  } catch (const platform::IoFailure& f) {
    EXPECT_EQ(f.file, kRecordFileName);
    EXPECT_EQ(f.code, 28);
  }
}

TEST_F(SaveRecordTest, ANewFrequencyTheReceiverCannotTakeIsRefusedAndTheDialogKept) {
  // Given a panel frequency outside 0..29,999,990 Hz (typed, kept by the readout), Save
  // should refuse it with both files unchanged; the highest frequency is saved.
  struct Case {
    int32_t hertz;
    bool saved;
  };
  // 30,000,000 and 29,999,990 Hz stand on either side of the upper limit, and -10 and 0 on either
  // side of the lower one.
  for (const Case c : {Case{99'999'000, false}, Case{30'000'000, false}, Case{-10, false},
                       Case{29'999'990, true}, Case{0, true}}) {
    SCOPED_TRACE(c.hertz);
    const Bytes before = file();
    // Drops the screens of earlier cases; otherwise a refusal seen there would still be found by
    // seen() when a later case is saved.
    screens.clear();
    EntryDialog* d = openNew(Record(c.hertz, "FAX"));
    // A refusal shows one box, closed by one Enter. The accepted frequencies are not in the index
    // yet, so they raise no question and need no key.
    EXPECT_EQ(save(d, c.saved ? std::vector<uint16_t>{} : std::vector<uint16_t>{kb::kEnter}),
              c.saved);
    EXPECT_EQ(seen("0 to 29.999.990 Hz."), !c.saved);
    if (!c.saved) {
      EXPECT_EQ(file(), before);
      EXPECT_TRUE(isOpen(d));
      // A refused dialog stays open, so it is removed before the next case opens its own.
      app.desktop()->destroy(d);
    }
  }
  EXPECT_TRUE(db.FrequencyIndex->find(29'999'990).found);
  EXPECT_FALSE(db.FrequencyIndex->find(99'999'000).found);
}

TEST_F(SaveRecordTest, AnEditedRecordKeepsItsFrequencyFromTheFile) {
  // A record already in the file on a frequency the receiver refuses may still be edited.
  db.RecordFile.reset();
  useRecords({Record(99'999'000, "CW", 0, "old")});
  EntryDialog* d = openRecord(0);
  d->commentMemo()->setText("new");
  // The range check applies only when sourceRecord is null. Here it is set and the frequency is
  // found in the index, so the save goes through overwrite().
  EXPECT_TRUE(save(d));
  EXPECT_EQ(decoded(recordInFile(0)).frequency(), 99'999'000);
}

TEST_F(SaveRecordTest, FullIndexRefusesANewFrequencyBeforeWriting) {
  // Given 16,380 entries, a new frequency should be refused with both files unchanged.
  auto full = NewFrequencyIndex();
  // Entries rise by 10 Hz from 1 MHz, the last at 1,163,790 Hz, so inserting at i keeps the order
  // and 29 MHz is free. Record numbers cycle through the three records the file has.
  for (int i = 0; i < kMaxCollectionSize; ++i) {
    IndexEntry e;
    e.Frequency = 1'000'000 + 10 * i;
    e.RecordNumber = static_cast<int16_t>(i % 3);
    ASSERT_TRUE(full->insertAt(i, e));
  }
  db.FrequencyIndex = std::move(full);
  const Bytes before = file();
  EntryDialog* d = openNew(Record(29'000'000, "FAX"));
  EXPECT_FALSE(save(d, {kb::kEnter}));
  EXPECT_TRUE(seen("The database is full: 16,380 frequencies."));
  EXPECT_EQ(file(), before);
  EXPECT_EQ(db.FrequencyIndex->count(), kMaxCollectionSize);
  // Counted as well as compared, because a write of the same bytes would leave the file equal.
  EXPECT_EQ(faulty.calls(platform::FileOp::kWrite), 0);
}

TEST_F(SaveRecordTest, FullRecordFileRefusesANewFrequencyBeforeWriting) {
  // Given 32,768 records, a further one could not be indexed: refused, nothing written.
  Bytes many;
  // An entry holds its record number as an int16_t, so 32,767 is the last number it can reach and
  // one more record would have none.
  many.reserve(121u * kMaxRecords);
  for (int i = 0; i < kMaxRecords; ++i) {
    const Bytes r = Record(1'000 + 10 * (i % 3), "CW");
    many.insert(many.end(), r.begin(), r.end());
  }
  db.RecordFile.reset();
  memory.put(kRecordFileName, many);
  ASSERT_TRUE(FrequencyRecordFile::open(faulty, &db.RecordFile).ok());
  // The index still has its three entries, so the check for room in it passes and the limit of the
  // record file alone refuses the save.
  const int entries = db.FrequencyIndex->count();
  EntryDialog* d = openNew(Record(10'000'000, "FAX"));
  EXPECT_FALSE(save(d, {kb::kEnter}));
  EXPECT_TRUE(seen("The record file is full: 32,768 records."));
  EXPECT_EQ(file().size(), 121u * kMaxRecords);
  EXPECT_EQ(db.FrequencyIndex->count(), entries);
  EXPECT_EQ(faulty.calls(platform::FileOp::kWrite), 0);
}

TEST_F(SaveRecordTest, IndexThatCannotGrowRefusesBeforeWriting) {
  // Given an index at its capacity and no memory to grow it, nothing should be written.
  db.FrequencyIndex->setCapacity(db.FrequencyIndex->count());
  // With the limit equal to the count, indexHasRoom() has to ask for a larger capacity before it
  // can accept an entry.
  ASSERT_EQ(db.FrequencyIndex->limit(), 3);
  EntryDialog* d = openNew(Record(10'000'000, "FAX"));
  bool saved = true;
  {
    const platform::ScopedLowMemoryReserve reserve(platform::freeHeapBytes() - 100);
    saved = SaveRecord(*d, &list);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(file().size(), 3u * 121);
  EXPECT_EQ(db.FrequencyIndex->count(), 3);
}

TEST_F(SaveRecordTest, ShortMemoryRefusesWithoutWriting) {
  // Opened before the gauge is installed, so that only the save meets the shortage. SaveRecord
  // then returns false before it reads the controls.
  EntryDialog* d = openNew(Record(10'000'000, "FAX"));
  platform::FakeHeapGauge gauge(0);
  bool saved = true;
  {
    const platform::ScopedHeapGauge installed(gauge);
    saved = SaveRecord(*d, &list);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(file().size(), 3u * 121);
}

}  // namespace
}  // namespace pr2250
