// SPDX-License-Identifier: GPL-3.0-or-later
// The database dialog grown past 40 x 23: a longer and wider list, the comment column,
// the comments read once per record, and the STATION box.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "database/mode_catalogue.h"
#include "database_window/database_commands.h"
#include "database_window/database_dialog.h"
#include "database_window/database_dialog_fixture.h"
#include "database_window/entry_dialog.h"
#include "database_window/station_box.h"
#include "platform/audio/fake_audio_source.h"
#include "platform/system/heap.h"
#include "platform/system/io_failure.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/message_box.h"
#include "scan/audio_squelch.h"
#include "scan/scan_commands.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using toolkit::evBroadcast;
using toolkit::evCommand;

// The database dialog grown past the PC's 40 x 23, with comments in the records.
class GrownDatabaseDialogTest : public DatabaseDialogTest {
 protected:
  void SetUp() override { DatabaseDialogTest::SetUp(); }
  const platform::ScopedIoFailureHandler throwing{[](const platform::IoFailure& f) { throw f; }};

  // Gives the record of the entry at `position` the comment `text`.
  void setComment(int position, const std::string& text) {
    const int16_t n = db.FrequencyIndex->itemAt(position)->RecordNumber;
    FrequencyRecord record = db.RecordFile->readRecord(n);
    record.CommentText = {};
    std::copy(text.begin(), text.end(), record.CommentText.begin());
    record.CommentLength = static_cast<uint16_t>(text.size());
    db.RecordFile->writeRecord(n, record);
  }

  void growTo(int width, int height) {
    dialog->changeBounds({0, 0, width, height});
    run();
  }
};

TEST_F(GrownDatabaseDialogTest, TheListGrowsARowPerRowAndACharacterPerColumnControlsUnderIt) {
  // Given the dialog 15 columns and 5 rows larger, should show 13 entries 48 wide and
  // keep the buttons and the check box under the list.
  growTo(55, 28);
  EXPECT_EQ(dialog->list->getBounds(), (toolkit::Rect{2, 3, 50, 16}));
  EXPECT_EQ(screen.text(3, 4 + 12, 16), " 8.000.000  FAX ") << "the thirteenth line";
  EXPECT_EQ(screen.text(5, 13 + 5, 18), "Add Receiver Freq.");
  EXPECT_EQ(screen.text(6, 19 + 5, 16), "View/Edit Record");
  EXPECT_EQ(screen.text(3, 21 + 5, 24), "[ ] Tune while scrolling");
  EXPECT_EQ(screen.charAt(54, kDialogAt.y + 27), 0xBC) << "the frame follows";
  EXPECT_FALSE(dialog->list->commentsShown()) << "under 60 columns no comments";
  EXPECT_EQ(screen.text(29, 3, 7), "       ");
  // Back to the PC's size, everything stands where it was.
  growTo(40, 23);
  EXPECT_EQ(dialog->list->getBounds(), (toolkit::Rect{2, 3, 35, 11}));
  EXPECT_EQ(screen.text(5, 13, 18), "Add Receiver Freq.");
}

TEST_F(GrownDatabaseDialogTest, AGrownListShowsMoreEntriesAndKeepsTheFocusInSight) {
  key(kb::kCtrlPgDn);
  ASSERT_EQ(dialog->list->focused, 19);
  ASSERT_EQ(dialog->list->topItem, 12);
  growTo(40, 28);
  EXPECT_EQ(dialog->list->topItem, 7) << "13 lines: no empty ones while entries are above";
  growTo(40, 23);
  EXPECT_EQ(dialog->list->topItem, 12) << "the focus stays in sight";
  // A shown position stands in the middle of a taller list.
  growTo(40, 28);
  tuneOnPanel("6000");
  EXPECT_EQ(dialog->list->focused, 8);
  EXPECT_EQ(dialog->list->topItem, 2) << "six lines above it, of thirteen";
}

TEST_F(GrownDatabaseDialogTest, FromSixtyColumnsALineShowsTheFirstCommentLineCutWithDots) {
  setComment(0, "DWD Pinneberg\r\nsecond line");
  setComment(1, "A comment far too long for the room that the list has left");
  setComment(3, "");
  growTo(70, 23);
  ASSERT_TRUE(dialog->list->commentsShown());
  EXPECT_EQ(screen.text(29, kDialogAt.y + 2, 7), "Comment");
  // The list is 63 wide and shows 62 characters; the comment starts at character 26.
  EXPECT_EQ(dialog->list->getText(0, 64), " 2.000.000  USB           DWD Pinneberg");
  EXPECT_EQ(dialog->list->getText(1, 64),
            " 2.500.000  RTTY          A comment far too long for the roo..");
  EXPECT_EQ(dialog->list->getText(3, 64), " 3.500.000  SITOR-B       ");
  EXPECT_EQ(screen.text(3, 4, 62), dialog->list->getText(0, 64) + std::string(23, ' '));
  // A mode name longer than its column pushes the comment along.
  SetLengthPrefixedText(db.FrequencyIndex->itemAt(0)->ModeName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(dialog->list->getText(0, 64), " 2.000.000  ABCDEFGHIJKLMNOPQRST  DWD Pinneberg");
  growTo(59, 23);
  EXPECT_FALSE(dialog->list->commentsShown());
  EXPECT_EQ(screen.text(29, kDialogAt.y + 2, 7), "       ");
}

TEST_F(GrownDatabaseDialogTest, CommentsAreReadOncePerRecordUntilARecordIsSaved) {
  setComment(2, "first");
  growTo(70, 23);
  const size_t afterFirstDraw = dialog->list->comments().reads();
  EXPECT_EQ(afterFirstDraw, 8u) << "one read per visible record";
  key(kb::kDown);
  key(kb::kUp);
  EXPECT_EQ(dialog->list->comments().reads(), afterFirstDraw) << "redrawing reads nothing";
  setComment(2, "second");
  dialog->list->redrawEntries();  // what a save does
  run();
  EXPECT_EQ(dialog->list->getText(2, 64).substr(26), "second");
}

TEST_F(GrownDatabaseDialogTest, ARecordThatCannotBeReadShowsABlankCommentNotAnIoError) {
  // Given an entry whose record lies past the end of the file (a short read).
  db.FrequencyIndex->itemAt(4)->RecordNumber = 0x7F00;
  growTo(70, 23);
  EXPECT_EQ(dialog->list->getText(4, 64), " 4.000.000  CW            ");
  EXPECT_THROW(dialog->tuneTo(4), platform::IoFailure) << "tuning still needs the record";
}

TEST_F(GrownDatabaseDialogTest, TheStationBoxShowsTheFocusedEntryOrDuringAScanTheHeldOne) {
  setComment(1, "Coast station\r\nweather at 0300 and 1500 UTC on request");
  key(kb::kDown);
  EXPECT_EQ(StationBox::Rows(databaseDialog.view, 20, 5),
            (std::vector<std::string>{" 2.500.000  RTTY", "Coast station", "weather at 0300 and",
                                      "1500 UTC on request"}));
  EXPECT_EQ(StationBox::Rows(databaseDialog.view, 20, 3),
            (std::vector<std::string>{" 2.500.000  RTTY", "Coast station", "weather at 0300 an.."}))
      << "what does not fit ends with dots";
  // During a scan the entry the scan tuned, wherever the list's focus went since.
  markForScanning({5});
  scan.ScanActive = true;
  toolkit::message(dialog, evBroadcast, cmScanNext);
  key(kb::kDown);
  EXPECT_EQ(StationBox::Rows(databaseDialog.view, 20, 1),
            (std::vector<std::string>{" 4.500.000  USB"}));
  scan.ScanActive = false;
  EXPECT_EQ(StationBox::Rows(databaseDialog.view, 20, 1),
            (std::vector<std::string>{" 5.000.000  RTTY"}));
  databaseDialog.view = nullptr;
  EXPECT_TRUE(StationBox::Rows(databaseDialog.view, 20, 5).empty());
}

}  // namespace
}  // namespace pr2250
