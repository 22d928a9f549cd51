// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting from the database window: Del in the list and Delete in an entry dialog ask,
// then take the frequency out for good; the list focuses the neighbour and an entry
// dialog open on the frequency closes.
#include <gtest/gtest.h>

#include "database_window/database_dialog_fixture.h"
#include "database_window/entry_dialog.h"
#include "platform/system/scoped_language.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

// Each test starts with 20 entries, position p at 2,000,000 + 500,000p Hz, and goes through the
// real keys and question. What it then checks is the index, the record file, the list's focus and
// the open entry dialogs together.
class DeleteTest : public DatabaseDialogTest {
 protected:
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    // The base SetUp fills in only the record file and index. The folder is the fixture's own
    // in-memory directory, borrowed by address.
    db.RecordFolder = &dir;
  }
  // Presses `keyCode` with the question answered by `answer` a second later; the line of
  // the question (found by `marker`), or "" when none came.
  std::string pressAnswering(uint16_t keyCode, char answer, const char* marker = "Delete ") {
    std::string question;
    // Watches the screen while input is awaited, since the question is gone again once key()
    // returns. Only the first sighting is kept.
    input.whileWaiting = [&] {
      if (const auto at = screen.find(marker); at && question.empty()) {
        question = screen.rowText(at->y);
      }
    };
    // Scheduled before the key is pressed: the question is asked and answered inside key(), so
    // nothing could be queued after it.
    input.keyAt(clock.monotonicMs() + 1000, toolkit::keyCodeOfChar(static_cast<uint8_t>(answer)));
    key(keyCode);
    // The hook captures locals of this function by reference and must not outlive the call.
    input.whileWaiting = nullptr;
    return question;
  }
  // Borrowed pointers in desktop order; call it again after a dialog may have closed, as an old
  // result can dangle.
  std::vector<EntryDialog*> editors() {
    std::vector<EntryDialog*> out;
    for (const auto& v : app->desktop()->subviews()) {
      if (auto* e = dynamic_cast<EntryDialog*>(v.get())) out.push_back(e);
    }
    return out;
  }
};

TEST_F(DeleteTest, DelAsksAndYesTakesTheFrequencyOutAndFocusesTheNext) {
  dialog->list->focusItem(5);
  const std::string question = pressAnswering(kb::kDel, 'y');
  EXPECT_NE(question.find("Delete 4.500.000 USB?"), std::string::npos) << question;
  ASSERT_EQ(db.FrequencyIndex->count(), 19);
  EXPECT_FALSE(db.FrequencyIndex->find(TestDatabase::hertzAt(5)).found);
  EXPECT_EQ(db.RecordFile->recordCount(), 19);
  EXPECT_EQ(dialog->list->range, 19);
  // The focus keeps its number while the entries behind it move up one: position 5 now holds what
  // was position 6, 5,000,000 Hz in RTTY.
  EXPECT_EQ(dialog->list->focused, 5);
  EXPECT_EQ(dialog->list->focusedEntry()->Frequency, TestDatabase::hertzAt(6));
  EXPECT_EQ(listLine(dialog->list->focused - dialog->list->topItem).substr(0, 16),
            " 5.000.000  RTTY");
  // Every remaining entry still leads to its own record.
  for (int i = 0; i < db.FrequencyIndex->count(); ++i) {
    // Position 5 was record 15 (7 * 15 mod 20 = 5), so the file shrinks in the middle and the
    // record numbers in the index must still fit it.
    const IndexEntry e = *db.FrequencyIndex->itemAt(i);
    EXPECT_EQ(db.RecordFile->readRecord(e.RecordNumber).frequency(), e.Frequency);
  }
  EXPECT_TRUE(frames().empty()) << "deleting tunes nothing";
}

TEST_F(DeleteTest, TheQuestionComesInTheOperatorsLanguage) {
  const platform::ScopedLanguage dutch("nl_NL.UTF-8");
  ASSERT_TRUE(dutch.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
  dialog->list->focusItem(2);
  // The Dutch question puts the verb last, so the default marker would never match.
  const std::string question = pressAnswering(kb::kDel, 'n', "verwijderen");
  EXPECT_NE(question.find("3.000.000 FAX verwijderen ?"), std::string::npos) << question;
  EXPECT_EQ(db.FrequencyIndex->count(), 20);
}

TEST_F(DeleteTest, TheCommentsShownAfterADeleteAreTheRenumberedRecordsOwn) {
  // Given every record's comment naming its frequency, shown in a wide list.
  for (int n = 0; n < db.RecordFile->recordCount(); ++n) {
    FrequencyRecord record = db.RecordFile->readRecord(n);
    const std::string comment = std::to_string(record.frequency());
    std::copy(comment.begin(), comment.end(), record.CommentText.begin());
    record.CommentLength = static_cast<uint16_t>(comment.size());
    db.RecordFile->writeRecord(n, record);
  }
  dialog->changeBounds({0, 0, 70, 23});
  // Drawing the wide list reads comments into a cache keyed by record number. Deleting position 2
  // removes record 6, so comments kept under the old numbers could show up on the wrong entries.
  run();
  dialog->list->focusItem(2);
  pressAnswering(kb::kDel, 'y');
  for (int i = 0; i < db.FrequencyIndex->count(); ++i) {
    const IndexEntry e = *db.FrequencyIndex->itemAt(i);
    EXPECT_EQ(dialog->list->commentOf(e), std::to_string(e.Frequency)) << i;
  }
}

TEST_F(DeleteTest, NoKeepsEverythingAndTheLastEntryHandsTheFocusBack) {
  const std::vector<uint8_t> before = dir.contents(kRecordFileName);
  dialog->list->focusItem(19);
  pressAnswering(kb::kDel, 'n');
  EXPECT_EQ(dir.contents(kRecordFileName), before);
  EXPECT_EQ(db.FrequencyIndex->count(), 20);
  pressAnswering(kb::kDel, 'y');
  EXPECT_EQ(dialog->list->focused, 18) << "the one before, as nothing comes after";
  // The file is nothing but records of equal size, so its length alone proves one is gone.
  EXPECT_EQ(dir.contents(kRecordFileName).size(), 19u * FrequencyRecord::kSize);
}

TEST_F(DeleteTest, DeleteInTheEntryDialogClosesItAndOnlyItsFrequencyGoes) {
  dialog->list->focusItem(3);
  key(kb::kSpace);  // view the record of position 3
  // The entry dialog just opened is in front; without this the next Space would not reach the
  // list.
  dialog->select();
  dialog->list->focusItem(8);
  key(kb::kSpace);  // and the one of position 8
  ASSERT_EQ(editors().size(), 2u);
  EntryDialog* shown = editors().back();
  ASSERT_TRUE(shown->deleteButton()->getState(toolkit::sfVisible));
  shown->select();
  const std::string question = pressAnswering(toolkit::altCode('D'), 'y');
  EXPECT_NE(question.find("Delete 6.000.000 SITOR-B?"), std::string::npos) << question;
  // From here `shown` points to a destroyed dialog and must not be used.
  ASSERT_EQ(editors().size(), 1u) << "the dialog on the deleted record closed";
  EXPECT_EQ(editors().front()->sourceRecord->frequency(), TestDatabase::hertzAt(3));
  EXPECT_FALSE(db.FrequencyIndex->find(TestDatabase::hertzAt(8)).found);
  EXPECT_EQ(dialog->list->focusedEntry()->Frequency, TestDatabase::hertzAt(9));
}

TEST_F(DeleteTest, ANewRecordHasNoDeleteAndDelOnAnEmptyDatabaseDoesNothing) {
  key(kb::kIns);
  ASSERT_EQ(editors().size(), 1u);
  EXPECT_FALSE(editors().front()->deleteButton()->getState(toolkit::sfVisible));
  key(toolkit::altCode('D'));
  EXPECT_EQ(db.FrequencyIndex->count(), 20);
  key(kb::kEsc);
  openDatabase(0);
  db.RecordFolder = &dir;
  // An empty result means that no question appeared on the screen.
  EXPECT_EQ(pressAnswering(kb::kDel, 'y'), "");
}

}  // namespace
}  // namespace pr2250
