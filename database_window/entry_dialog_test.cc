// SPDX-License-Identifier: GPL-3.0-or-later
// The DATABASE ENTRY dialog: layout, the 121-byte data record, what counts as a change,
// how it closes, and its answers to the database dialog's broadcasts.
#include "database_window/entry_dialog.h"

#include <gtest/gtest.h>

#include "database_window/database_commands.h"
#include "database_window/entry_dialog_fixture.h"
#include "panel/frequency_input_line.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/static_text.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using toolkit::Rect;

// A record whose every byte says something: bytes after the mode text, class flags, a
// two-line comment and the 12 panel bytes after the frequency.
fixtures::Bytes fullRecord() {
  // The CR LF pair splits the comment over two memo lines, which the layout test looks for on two
  // screen rows.
  fixtures::Bytes r = fixtures::Record(14'235'670, "CW", 1, "Heard\r\nnightly");
  r[5] = 0x55;
  r[20] = 0xAA;
  // Each byte holds its own index, so a copy shifted by even one position shows up in the
  // comparison.
  for (size_t i = 109; i < 121; ++i) r[i] = static_cast<uint8_t>(i);
  return r;
}

// Checks the view tree first and the drawn screen afterwards. The tree is addressed by insertion
// order, so a control added anywhere but at the end moves the indices used here.
TEST_F(EntryDialogTest, Layout) {
  useRecords({fullRecord()});
  EntryDialog* d = openRecord(0);
  run();
  // Centred on the 80 x 23 desktop.
  EXPECT_EQ(d->getBounds(), (Rect{15, 3, 65, 20}));
  EXPECT_EQ(d->title(), "DATABASE ENTRY");
  EXPECT_EQ(d->flags, toolkit::wfMove);
  struct Expected {
    Rect bounds;
    bool visible;
    bool selectable;
  };
  // Listed in insertion order. The frame is view 0, so entry i describes view i + 1: the memo,
  // entry 4, is view 5, and the frequency field, entry 8, is view 9.
  const Expected controls[] = {
      {{17, 4, 39, 5}, true, true},  {{2, 4, 15, 5}, true, false},   {{17, 6, 30, 7}, false, true},
      {{2, 6, 10, 7}, true, false},  {{3, 9, 47, 12}, true, true},   {{3, 8, 12, 9}, true, false},
      {{5, 14, 20, 16}, true, true}, {{30, 14, 45, 16}, true, true}, {{22, 2, 34, 3}, true, true},
      {{3, 2, 13, 3}, true, false},
  };
  const auto& views = d->subviews();
  // Stops the test on a wrong count, because the fixed indices below would otherwise reach past
  // the end: 1 + 10 + 1 = 12.
  ASSERT_EQ(views.size(), 12u) << "the frame, the ten controls, then Delete";
  EXPECT_EQ(views[11].get(), d->deleteButton());
  EXPECT_EQ(d->deleteButton()->getBounds(), (Rect{20, 14, 30, 16}));
  EXPECT_TRUE(d->deleteButton()->getState(toolkit::sfVisible)) << "a record from the file";
  for (size_t i = 0; i < 10; ++i) {
    const toolkit::View& v = *views[i + 1];
    EXPECT_EQ(v.getBounds(), controls[i].bounds) << "control " << i + 1;
    EXPECT_EQ(v.getState(toolkit::sfVisible), controls[i].visible) << "control " << i + 1;
  }
  EXPECT_NE(dynamic_cast<ModeInputLine*>(views[1].get()), nullptr);
  EXPECT_EQ(d->modeLine()->maxLen(), 20);
  EXPECT_NE(dynamic_cast<toolkit::CheckBoxes*>(views[3].get()), nullptr);
  EXPECT_NE(views[5]->options & toolkit::ofFramed, 0);
  EXPECT_EQ(d->commentMemo()->bufSize(), 80u);
  EXPECT_TRUE(views[9]->getState(toolkit::sfDisabled)) << "the frequency is display only";
  EXPECT_EQ(d->current(), d->modeLine());
  // Screen: the dialog's origin is 15,4.
  EXPECT_EQ(screen.text(18, 6, 9), "Frequency");
  // The field starts at column 22 of the dialog and its text one column further in: 15 + 22 + 1 =
  // 38, on row 4 + 2 = 6.
  EXPECT_EQ(screen.text(38, 6, 10), "14.235.670");
  EXPECT_EQ(screen.text(18, 8, 12), "Transm. Mode");
  EXPECT_EQ(screen.text(33, 8, 2), "CW");
  EXPECT_EQ(screen.text(18, 10, 5), "Class");
  // The hidden check box must leave no trace, although its label Class is drawn on the row checked
  // above.
  EXPECT_EQ(screen.find("No Class"), std::nullopt);
  EXPECT_EQ(screen.text(19, 12, 7), "Comment");
  EXPECT_EQ(screen.text(18, 13, 5), "Heard");
  EXPECT_EQ(screen.text(18, 14, 7), "nightly");
  // The memo's text area starts at 18,13, so the top left corner of its frame lies one column and
  // one row outside it.
  EXPECT_EQ(screen.charAt(17, 12), 0xDA) << "the memo is framed";
}

// Sends the record through setData and getData with no typing in between. The odd bytes behind the
// mode text and the 12 panel bytes must survive, as a save would otherwise alter parts of the
// record that the operator cannot see.
TEST_F(EntryDialogTest, DataRecordComesBackByteForByte) {
  useRecords({fullRecord()});
  EntryDialog* d = openRecord(0);
  ASSERT_EQ(d->dataSize(), 121u);
  std::array<uint8_t, 121> back{};
  d->getData(back);
  const fixtures::Bytes expected = fullRecord();
  // Compared one by one rather than as arrays, so that a failure names the byte that was lost.
  for (size_t i = 0; i < 121; ++i) EXPECT_EQ(back[i], expected[i]) << "byte " << i;
  EXPECT_FALSE(d->isModified());
  EXPECT_EQ(d->sourceRecord, &d->fileCopy);
}

// Nothing is typed here: the missing sourceRecord alone makes the record count as changed.
TEST_F(EntryDialogTest, NewRecordAlwaysCountsAsChanged) {
  useRecords({});
  EntryDialog* d = openNew(fixtures::Record(7'000'000, ""));
  EXPECT_EQ(d->sourceRecord, nullptr);
  EXPECT_TRUE(d->isModified());
}

struct ChangeCase {
  const char* name;
  std::vector<uint16_t> keys;  // typed into the open record, focus on the mode field
  bool modified;
  friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class EntryChangeTest : public EntryDialogTest, public ::testing::WithParamInterface<ChangeCase> {};

// Queues the keys, lets the application handle them and then asks isModified directly, with no
// closing involved, so each case tests the byte comparison alone.
TEST_P(EntryChangeTest, AnyOfThe121BytesCounts) {
  useRecords({fixtures::Record(7'000'000, "CW", 0, "old")});
  EntryDialog* d = openRecord(0);
  for (uint16_t k : GetParam().keys) input.key(k);
  run();
  EXPECT_EQ(d->isModified(), GetParam().modified);
}

// ByteAfterTheModeText types X behind CW and deletes it: the field reads CW again, but a byte past
// the text has changed, so the result is true. ModeRetypedTheSame enters c and w in lower case and
// must end with the very bytes it started from.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryChangeTest,
    ::testing::Values(
        ChangeCase{"NothingTyped", {}, false},
        ChangeCase{"MovingAboutOnly", {kb::kEnd, kb::kTab, kb::kEnd, kb::kShiftTab}, false},
        ChangeCase{"CommentAlone", {kb::kTab, kb::kEnd, toolkit::keyCodeOfChar('!')}, true},
        ChangeCase{
            "ByteAfterTheModeText", {kb::kEnd, toolkit::keyCodeOfChar('X'), kb::kBack}, true},
        ChangeCase{"ModeRetypedTheSame",
                   {toolkit::keyCodeOfChar('c'), toolkit::keyCodeOfChar('w')},
                   false}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Esc, Cancel and Enter on the default button: a dialog whose texts read as they were
// shown closes at once; otherwise the changed-record question decides.
enum class CloseBy { kEsc, kCancelButton, kEnter };

// The last three fields are the expected outcome. A refused save is the case to keep in mind: the
// question was asked and answered with Yes, yet the dialog stays open and the file is unchanged.
struct CancelCase {
  const char* name;
  bool newRecord;              // a new record prefilled with CW, or the record in the file
  std::vector<uint16_t> edit;  // typed with the focus on the mode field
  CloseBy closeBy;
  std::vector<uint16_t> answer;  // to the question, if one is asked
  bool asked;
  bool open;     // the dialog is still open afterwards
  bool written;  // the file holds the edited record
  friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class EntryCancelTest : public EntryDialogTest, public ::testing::WithParamInterface<CancelCase> {};

// Scripts the whole exchange before run(): the edit, the way of closing, a look at the screen and
// the answer. The question opens while run() is working, so its answer has to be queued
// beforehand.
TEST_P(EntryCancelTest, ChangedTextsAskBeforeTheDialogCloses) {
  const CancelCase& c = GetParam();
  useRecords({fixtures::Record(7'000'000, "CW", 0, "old")});
  const fixtures::Bytes before = file();
  EntryDialog* d =
      c.newRecord ? openNew(fixtures::Record(8'000'000, "CW", 0, "old")) : openRecord(0);
  for (uint16_t k : c.edit) input.key(k);
  switch (c.closeBy) {
    case CloseBy::kEsc:
      input.key(kb::kEsc);
      break;
    case CloseBy::kCancelButton:
      // The Cancel button starts at 5,14 inside a dialog whose screen origin is 15,4, so it covers
      // columns 20 to 34 from row 18 on; 22,18 lies inside it.
      input.click({22, 18});
      break;
    case CloseBy::kEnter:
      input.key(kb::kShiftTab);  // back to the mode field, off the comment
      input.key(kb::kEnter);
      break;
  }
  // Taken before the answer is typed, as the question would be gone from the screen afterwards.
  lookAtScreen();
  for (uint16_t k : c.answer) input.key(k);
  // A second look, so that a box which appears only after the answer is noted too.
  lookAtScreen();
  run();
  EXPECT_EQ(seen("The record has changed."), c.asked);
  EXPECT_EQ(isOpen(d), c.open);
  // Cases without a save compare the whole file, so a stray write to another record would fail
  // them as well.
  if (!c.written) {
    EXPECT_EQ(file(), before);
  } else if (c.newRecord) {
    // The new record is appended to the one already there: 2 x 121 = 242 bytes, which puts it at
    // position 1. Its comment old has grown to old!, four characters.
    ASSERT_EQ(file().size(), 242u);
    EXPECT_EQ(decoded(recordInFile(1)).CommentLength, 4);
  } else {
    EXPECT_EQ(decoded(recordInFile(0)).CommentLength, 4);
  }
  EXPECT_TRUE(input.empty()) << "nothing asked more than expected";
}

constexpr uint16_t kComment = kb::kTab;  // from the mode field to the comment
const uint16_t kBang = toolkit::keyCodeOfChar('!');
const std::vector<uint16_t> kYes = {kb::kEnter};
// The question opens with Yes focused, so one Tab moves on to No.
const std::vector<uint16_t> kNo = {kb::kTab, kb::kEnter};
const std::vector<uint16_t> kBack = {kb::kEsc};

// BytesPastTheModeTextDoNotCount uses the same keys as ByteAfterTheModeText above, where
// isModified is true. Esc must still close at once, because cancelling looks at the texts only.
// RefusedSaveKeepsTheDialog types x, which begins none of the seven modes in the fixture's
// catalogue, so the save is turned down and a second Enter is needed for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryCancelTest,
    ::testing::Values(
        CancelCase{"UntouchedClosesAtOnce", false, {}, CloseBy::kEsc, {}, false, false, false},
        CancelCase{
            "UntouchedNewRecordClosesAtOnce", true, {}, CloseBy::kEsc, {}, false, false, false},
        CancelCase{"MovingAboutOnlyClosesAtOnce",
                   false,
                   {kb::kEnd, kComment, kb::kEnd},
                   CloseBy::kCancelButton,
                   {},
                   false,
                   false,
                   false},
        CancelCase{"BytesPastTheModeTextDoNotCount",
                   false,
                   {kb::kEnd, toolkit::keyCodeOfChar('X'), kb::kBack},
                   CloseBy::kEsc,
                   {},
                   false,
                   false,
                   false},
        CancelCase{"EscYesSavesAndCloses",
                   false,
                   {kComment, kb::kEnd, kBang},
                   CloseBy::kEsc,
                   kYes,
                   true,
                   false,
                   true},
        CancelCase{"CancelNoClosesWithoutSaving",
                   false,
                   {kComment, kb::kEnd, kBang},
                   CloseBy::kCancelButton,
                   kNo,
                   true,
                   false,
                   false},
        CancelCase{"EnterEscAtTheQuestionReturns",
                   false,
                   {kComment, kb::kEnd, kBang},
                   CloseBy::kEnter,
                   kBack,
                   true,
                   true,
                   false},
        CancelCase{"RefusedSaveKeepsTheDialog",
                   false,
                   {toolkit::keyCodeOfChar('x')},
                   CloseBy::kEsc,
                   {kb::kEnter, kb::kEnter},  // Yes, then OK to the refusal
                   true,
                   true,
                   false},
        CancelCase{"ChangedNewRecordYesSaves",
                   true,
                   {kComment, kb::kEnd, kBang},
                   CloseBy::kEsc,
                   kYes,
                   true,
                   false,
                   true}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// Sends the command itself instead of pressing the button. With all bytes equal the dialog closes
// without reaching SaveRecord, so there is neither a write nor a redraw of the list.
TEST_F(EntryDialogTest, SaveWithoutChangeClosesAndWritesNothing) {
  useRecords({fixtures::Record(7'000'000, "CW", 0, "old")});
  EntryDialog* d = openRecord(0);
  app.putEvent(toolkit::Event::command(cmSaveEntry));
  run();
  EXPECT_FALSE(isOpen(d));
  // The fixture fills the file through the memory directory underneath, so its own setup does not
  // add to this count.
  EXPECT_EQ(faulty.calls(platform::FileOp::kWrite), 0);
  EXPECT_EQ(list.redraws, 0);
}

TEST_F(EntryDialogTest, SaveOnANewRecordWithAnEmptyModeIsRefusedByTheModeCheck) {
  useRecords({fixtures::Record(7'000'000, "CW")});
  const fixtures::Bytes before = file();
  EntryDialog* d = openNew(fixtures::Record(9'000'000, ""));
  // Moves the focus away from the mode field first; otherwise the focus check at the end would
  // pass even if the refusal moved nothing.
  input.key(kb::kTab);  // the focus on the comment
  input.key(toolkit::altCode('S'));
  lookAtScreen();
  // Dismisses the refusal, so that run() can finish with the entry dialog back in charge.
  input.key(kb::kEnter);
  run();
  EXPECT_TRUE(seen("Transmission mode is not listed."));
  EXPECT_TRUE(isOpen(d));
  EXPECT_EQ(d->current(), d->modeLine()) << "the mode field takes the focus";
  EXPECT_EQ(file(), before);
  // The index must stay as it was too, not only the file: one entry before, one after.
  EXPECT_EQ(db.FrequencyIndex->count(), 1);
}

// Opens several dialogs at once and checks that only one showing a file record of the wanted
// frequency answers.
TEST_F(EntryDialogTest, WhoEditsEntryNamesTheEditorOfThatFrequency) {
  useRecords({fixtures::Record(7'000'000, "CW"), fixtures::Record(9'000'000, "AM")});
  EntryDialog* editor = openRecord(1);
  // Prefilled with 7 MHz but not read from the file, so it must not pass for an editor of the 7
  // MHz record.
  openNew(fixtures::Record(7'000'000, ""));
  openRecord(0);
  EXPECT_EQ(FindEditor(*app.desktop(), entry(1)), editor);
  // Two dialogs now show the same record and either may answer, hence the check for any editor
  // instead of a certain one.
  EntryDialog* other = openRecord(0);
  EXPECT_NE(FindEditor(*app.desktop(), entry(0)), nullptr);
  app.desktop()->destroy(other);
  // destroy() is followed by an explicit collection, because no event loop runs here between the
  // two steps.
  app.collectGarbage();
  // entry() returns a copy, so the changed frequency does not reach the index. No dialog shows a
  // file record at 8 MHz.
  IndexEntry unknown = entry(0);
  unknown.Frequency = 8'000'000;
  EXPECT_EQ(FindEditor(*app.desktop(), unknown), nullptr);
}

// The quit question: one changed dialog, each answer.
struct QuitCase {
  const char* name;
  std::vector<uint16_t> answer;
  bool mayClose;
  bool written;
  friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
};

class EntryQuitTest : public EntryDialogTest, public ::testing::WithParamInterface<QuitCase> {};

// Calls EditorsMayClose directly, as a quit would, and lets the question take its answer from the
// queued keys.
TEST_P(EntryQuitTest, ChangedDialogAsksBeforeTheQuit) {
  const QuitCase& c = GetParam();
  useRecords({fixtures::Record(7'000'000, "CW", 0, "old")});
  EntryDialog* d = openRecord(0);
  input.key(kb::kTab);
  input.key(kb::kEnd);
  input.type(" and new");
  // Lets the edit reach the memo before the query starts; only the look at the screen and the
  // answer are queued after this.
  run();
  lookAtScreen();
  for (uint16_t k : c.answer) input.key(k);
  EXPECT_EQ(EditorsMayClose(*app.desktop(), &databaseDialog), c.mayClose);
  EXPECT_TRUE(seen("The record has changed."));
  EXPECT_TRUE(seen(" Save the changes?"));
  EXPECT_TRUE(seen("Information"));
  // The comment old has 3 characters and the typed text adds 8, so a saved record holds 11 and an
  // unsaved one still 3.
  EXPECT_EQ(decoded(recordInFile(0)).CommentLength, c.written ? 11 : 3);
  EXPECT_TRUE(isOpen(d)) << "the desktop destroys it only when the program ends";
  // After Yes, valid() loads the saved bytes back as the new source record; without that step a
  // later query would compare with the old record and ask again.
  if (c.written) {
    EXPECT_FALSE(d->isModified()) << "it now edits what it saved";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryQuitTest,
    ::testing::Values(QuitCase{"YesSavesAndLetsTheQuitGoOn", {kb::kEnter}, true, true},
                      QuitCase{"NoDropsTheChanges", {kb::kTab, kb::kEnter}, true, false},
                      QuitCase{"EscStopsTheQuit", {kb::kEsc}, false, false}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

class QuitOrderTest : public EntryDialogTest {
 protected:
  // Notes which dialog asks the open question: the one just behind the box.
  void noteAsker(std::vector<EntryDialog*>& asked) {
    // The asking dialog selects itself before it opens the box, so the box is last in the list of
    // views and the asker second to last. The step keeps a reference to the vector, which must
    // therefore live until the script has run.
    input.then([this, &asked] {
      const auto& views = app.desktop()->subviews();
      asked.push_back(dynamic_cast<EntryDialog*>(views[views.size() - 2].get()));
    });
  }
};

// Runs the query twice over the same dialogs. Neither Esc nor No closes or saves anything, so the
// second round starts with the same two changed dialogs.
TEST_F(QuitOrderTest, ChangedDialogsAreAskedFrontToBackAndEscStops) {
  useRecords({fixtures::Record(7'000'000, "CW", 0, "one"), fixtures::Record(9'000'000, "AM")});
  EntryDialog* back = openRecord(0);
  openRecord(1);  // unchanged: asks nothing
  // A new record needs no typing to count as changed.
  EntryDialog* front = openNew(fixtures::Record(8'000'000, "FAX"));
  back->select();
  input.key(kb::kTab);
  input.type("!");
  run();
  // Typing into the other dialog had brought that one forward; this restores the order the test
  // relies on.
  front->select();
  run();
  // Given Esc at the first question, the dialog behind should not be asked.
  std::vector<EntryDialog*> asked;
  noteAsker(asked);
  input.key(kb::kEsc);
  EXPECT_FALSE(EditorsMayClose(*app.desktop(), &databaseDialog));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], front);
  EXPECT_TRUE(input.empty());

  // Given No at the front one, the one behind should be asked next.
  asked.clear();
  // Each noteAsker stands just before the keys that answer its question, so it runs while that box
  // is still open.
  noteAsker(asked);
  input.key(kb::kTab);
  input.key(kb::kEnter);
  noteAsker(asked);
  input.key(kb::kTab);
  input.key(kb::kEnter);
  EXPECT_TRUE(EditorsMayClose(*app.desktop(), &databaseDialog));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], front);
  EXPECT_EQ(asked[1], back);
}

// The new record counts as changed and would ask if the query were accepted, so a true result
// without any queued answer shows that the sender was checked first.
TEST_F(EntryDialogTest, CloseQueryFromAnyoneButTheDatabaseDialogIsIgnored) {
  useRecords({});
  openNew(fixtures::Record(8'000'000, "FAX"));
  toolkit::View stranger{{0, 0, 1, 1}};
  EXPECT_TRUE(EditorsMayClose(*app.desktop(), &stranger));
  EXPECT_TRUE(input.empty()) << "no question was asked";
}

TEST_F(EntryDialogTest, CreateRefusesWhenMemoryIsShort) {
  platform::FakeHeapGauge gauge(0);
  {
    // The empty gauge is in force only inside this block, so the second create runs under normal
    // conditions and shows that the refusal came from the gauge.
    const platform::ScopedHeapGauge installed(gauge);
    EXPECT_EQ(EntryDialog::create(db, &list, &databaseDialog), nullptr);
  }
  EXPECT_NE(EntryDialog::create(db, &list, &databaseDialog), nullptr);
}

}  // namespace
}  // namespace pr2250
