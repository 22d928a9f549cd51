// SPDX-License-Identifier: GPL-3.0-or-later
// Finding in the database window: Ctrl+F's field, Enter for the next match, F3 after the
// field is closed, the nearest frequency, comments read without a fatal error.
#include <gtest/gtest.h>

#include "database_window/database_dialog_fixture.h"
#include "database_window/find_field.h"
#include "platform/system/faulty_data_dir.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

class FindTest : public DatabaseDialogTest {
 protected:
  // Gives the record at index position `position` a comment.
  void setComment(int position, const std::string& comment) {
    const int16_t n = db.FrequencyIndex->itemAt(position)->RecordNumber;
    FrequencyRecord record = db.RecordFile->readRecord(n);
    record.CommentLength = static_cast<uint16_t>(comment.size());
    std::copy(comment.begin(), comment.end(), record.CommentText.begin());
    db.RecordFile->writeRecord(n, record);
  }
  // Ctrl+F, the query typed, Enter `enters` times, then Esc.
  void find(const std::string& query, int enters = 1) {
    script.key(kb::kCtrlF);
    script.type(query);
    for (int i = 0; i < enters; ++i) script.key(kb::kEnter);
    script.key(kb::kEsc);
    run();
  }
  // findNext() with a message box answered by Enter a second later; the box's first
  // line, or "" when none came.
  std::string findAnsweringTheBox(const std::string& query) {
    std::string box;
    input.whileWaiting = [&] {
      if (const auto at = screen.find(" holds "); at && box.empty()) box = screen.rowText(at->y);
      if (const auto at = screen.find("could not"); at && box.empty()) box = screen.rowText(at->y);
    };
    input.keyAt(clock.monotonicMs() + 1000, kb::kEnter);
    dialog->findNext(query);
    run();
    input.whileWaiting = nullptr;
    return box;
  }
};

TEST_F(FindTest, ANumberOfKilohertzFocusesTheNearestFrequency) {
  // Entries stand every 500 kHz from 2,000 kHz up to 11,500 kHz.
  const struct {
    const char* query;
    int position;
  } cases[] = {{"4260", 5}, {"4240", 4},      {"4250", 5},         {" 2500.00 ", 1},
               {"100", 0},  {"14235.67", 19}, {"99999999999", 19}, {".5", 0}};
  for (const auto& c : cases) {
    find(c.query);
    EXPECT_EQ(dialog->list->focused, c.position) << c.query;
    EXPECT_TRUE(frames().empty()) << "finding tunes nothing";
  }
}

TEST_F(FindTest, TextFindsTheNextModeOrCommentAfterTheFocusGoingRoundAndF3RepeatsIt) {
  // FAX stands at positions 2, 7, 12 and 17; a comment names fax at 9.
  setComment(9, "Wetter-Fax Hamburg");
  for (int expected : {2, 7, 9}) {
    dialog->findNext("fax");
    EXPECT_EQ(dialog->list->focused, expected);
  }
  dialog->list->focusItem(0);
  find("fax", 3);
  EXPECT_EQ(dialog->list->focused, 9) << "each Enter in the field finds the next";
  key(kb::kF3);
  EXPECT_EQ(dialog->list->focused, 12);
  key(kb::kF3);
  key(kb::kF3);
  EXPECT_EQ(dialog->list->focused, 2) << "round from the last entry to the first";
  EXPECT_TRUE(frames().empty());
}

TEST_F(FindTest, CaseAndAccentsDoNotCountAndTheFieldOpensWithTheLastQuery) {
  setComment(11, "Radio D\x84nemark\r\nheard 23:15");
  find("DANEMARK");
  EXPECT_EQ(dialog->list->focused, 11);
  setComment(4, "CAF\x90 m\xE1ller");
  find("caf\x82 MSS");
  EXPECT_EQ(dialog->list->focused, 4);
  std::string shown;
  input.whileWaiting = [&] {
    if (shown.empty()) shown = screen.text(dialog->origin().x + 3, dialog->origin().y + 21, 9);
  };
  input.keyAt(clock.monotonicMs() + 1000, kb::kEsc);
  key(kb::kCtrlF);
  input.whileWaiting = nullptr;
  EXPECT_EQ(shown, " caf\x82 MSS");
}

TEST_F(FindTest, NoMatchSaysSoAndLeavesTheFocus) {
  dialog->list->focusItem(6);
  EXPECT_NE(findAnsweringTheBox("zzz").find("No entry holds \"zzz\"."), std::string::npos);
  EXPECT_EQ(dialog->list->focused, 6);
}

TEST_F(FindTest, UnreadableCommentsAreNoFatalErrorTheModesAreStillSearched) {
  // Given a record file that fails every read from now on, should say so once per
  // search and find by mode all the same.
  platform::FaultyDataDir faulty(&dir);
  faulty.failOn(platform::FileOp::kRead, EIO, kRecordFileName);
  db.RecordFile.reset();
  ASSERT_TRUE(FrequencyRecordFile::open(faulty, &db.RecordFile).ok());
  const std::string box = findAnsweringTheBox("sitor");
  EXPECT_NE(box.find("The comments could not be read (Input/output error);"), std::string::npos)
      << box;
  EXPECT_EQ(dialog->list->focused, 3);
}

}  // namespace
}  // namespace pr2250
