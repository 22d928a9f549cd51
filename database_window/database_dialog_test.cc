// SPDX-License-Identifier: GPL-3.0-or-later
// The database dialog beside the control panel: its layout and list lines, following
// the receiver, tuning from the list and while scrolling, the wheel, the scan steps, the
// empty index and the validity answers.
#include "database_window/database_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "database/mode_catalogue.h"
#include "database_window/database_commands.h"
#include "database_window/database_dialog_fixture.h"
#include "database_window/entry_dialog.h"
#include "database_window/station_box.h"
#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_heap_gauge.h"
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

// Drives the database dialog with keys, clicks, toolkit messages and frequencies tuned on the
// panel, then compares the list's focus and top line, the drawn text and the frames sent to the
// receiver. The expected numbers rest on the fixture's twenty entries, 500 kHz apart: position p
// holds 2.000.000 + p x 500.000 Hz, so 19 is 11.500.000. Frames pile up until clearFrames(), so a
// step that checks its own frames needs the earlier ones cleared first. The program-wide pointers
// and settings that a test changes outlive it unless it puts them back at its end.
TEST_F(DatabaseDialogTest, StandsOnTheLeftHalfWithItsControlsAndTheFocusOnTheList) {
  EXPECT_EQ(dialog->getBounds(), (toolkit::Rect{0, 0, 40, 23}));
  EXPECT_EQ(dialog->title(), "FREQUENCY DATABASE");
  EXPECT_EQ(dialog->flags, toolkit::wfMove) << "movable, no close icon";
  EXPECT_FALSE(dialog->getState(toolkit::sfShadow));
  EXPECT_EQ(dialog->constructed, 1);
  EXPECT_TRUE(dialog->valid(toolkit::cmValid));
  EXPECT_TRUE(dialog->list->getState(toolkit::sfFocused));
  // Eight lines, 3 up to but not including 11. The scrolling numbers in the tests below follow
  // from this height.
  EXPECT_EQ(dialog->list->getBounds(), (toolkit::Rect{2, 3, 35, 11}));
  EXPECT_EQ(dialog->list->range, 20);
  EXPECT_EQ(dialog->tuneWhileScrolling->value, 0);
  EXPECT_EQ(dialog->scanPosition, 0);
  EXPECT_NE(screen.rowText(kDialogAt.y).find(" FREQUENCY DATABASE "), std::string::npos);
  EXPECT_EQ(screen.charAt(3, kDialogAt.y), 0xCD) << "no close icon";
  // Places are screen coordinates, while the bounds above are the dialog's own: the list starts at
  // row 3 of the dialog and row 4 of the screen. Row 11 is therefore its eighth line, position 7,
  // at 2.000.000 + 7 x 500.000 = 5.500.000.
  const struct {
    int x, y;
    std::string text;
  } shown[] = {
      {2, 3, " Frequency   Transmission "},
      {3, 4, " 2.000.000  USB"},
      {3, 5, " 2.500.000  RTTY"},
      {3, 11, " 5.500.000  FAX"},
      {5, 13, "Add Receiver Freq."},
      {7, 15, "Tune Receiver"},
      {7, 17, "Scan selection"},
      {6, 19, "View/Edit Record"},
      {3, 21, "[ ] Tune while scrolling"},
  };
  for (const auto& s : shown) {
    EXPECT_EQ(screen.text(s.x, s.y, static_cast<int>(s.text.size())), s.text) << s.text;
  }
  EXPECT_TRUE(frames().empty()) << "nothing is sent at start-up";
}

TEST_F(DatabaseDialogTest, ALineIsTheFrequencyTwoBlanksAndTheModeCutAtTheWidth) {
  const struct {
    int32_t hertz;
    std::string mode;
    int maxChars;
    std::string line;
  } cases[] = {
      {7'000'000, "RTTY", 32, " 7.000.000  RTTY"},
      {29'999'990, "ABCDEFGHIJKLMNOPQRST", 32, "29.999.990  ABCDEFGHIJKLMNOPQRST"},
      {1'000, "", 32, "  .  1.000  "},
      {14'235'670, "STANAG-4285", 15, "14.235.670  STA"},
  };
  for (const auto& c : cases) {
    db.FrequencyIndex = NewFrequencyIndex();
    IndexEntry entry;
    entry.Frequency = c.hertz;
    SetLengthPrefixedText(entry.ModeName, c.mode);
    ASSERT_TRUE(db.FrequencyIndex->insert(entry));
    EXPECT_EQ(dialog->list->getText(0, c.maxChars), c.line);
  }
}

TEST_F(DatabaseDialogTest, TheListDrawsTheIndexAsItStandsNow) {
  // Given a mode renamed in the index itself, the next draw shows it.
  SetLengthPrefixedText(db.FrequencyIndex->itemAt(1)->ModeName, "AM");
  dialog->list->drawView();
  run();
  EXPECT_EQ(listLine(1).substr(0, 16), " 2.500.000  AM  ");
}

TEST_F(DatabaseDialogTest, TheListFollowsTheFrequencyTunedOnThePanel) {
  // Position p stands at 2000 + 500p kHz, so 4500 is position 5 and 4500.5 falls between 5 and 6.
  // The cases run on one dialog, each starting from the focus the one before left.
  const struct {
    const char* kilohertz;
    int focused;
  } cases[] = {
      {"4500", 5},      // an entry's frequency
      {"4500.5", 6},    // between two entries: the higher one
      {"1999.99", 0},   // below every entry: the first
      {"11500", 19},    // the last entry
      {"11500.5", 20},  // above every entry: one past the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kilohertz);
    tuneOnPanel(c.kilohertz);
    EXPECT_EQ(dialog->list->focused, c.focused);
    EXPECT_EQ(frames().size(), 1u) << "the panel's frame, and nothing from the list";
    clearFrames();
  }
}

TEST_F(DatabaseDialogTest, AboveEveryEntryTheFocusStandsOnNoEntryAndTuningDoesNothing) {
  checkTuneWhileScrolling();
  tuneOnPanel("20000");
  clearFrames();
  EXPECT_EQ(dialog->list->focused, 20);
  EXPECT_EQ(dialog->list->focusedEntry(), std::nullopt);
  // Position 20 goes to the line after the first half of eight, so the top is 20 - 4 = 16.
  // Positions 16 to 19 fill the four lines above it.
  EXPECT_EQ(dialog->list->topItem, 16);
  EXPECT_EQ(listLine(4), std::string(32, ' ')) << "the fifth line is past the end";
  // Tuning is tried both ways: by the command, and by giving the dialog the focus while its
  // scrolling box is checked. Neither finds an entry at position 20.
  toolkit::message(dialog, evCommand, cmTuneReceiver);
  dialog->select();
  run();
  EXPECT_TRUE(frames().empty());
  // Back onto the last entry by key tunes to it, as any line passed does.
  key(kb::kUp);
  // The scroll bar stops at 19 and already stood there while the focus was on 20, so this move
  // does not change it. The frame comes only because the list's handleEvent() announces the move
  // itself.
  EXPECT_EQ(dialog->list->focused, 19);
  EXPECT_EQ(frames(), std::vector<Frame>{frameOfEntry(19)});
}

TEST_F(DatabaseDialogTest, AShownPositionStandsOnTheFifthLineOrWhereTheListAlreadyShowsIt) {
  // With eight lines, showPosition() sets the top only for positions above 4, to p - 4: 8000 kHz
  // is position 12 and gives 8. For position 3 it leaves the top alone, and focusItem() scrolls
  // only if the line is out of sight. So 3 stays under a top of 1, but pulls a top of 8 back to 3.
  const struct {
    std::vector<const char*> kilohertz;  // tuned on the panel in turn
    int focused;
    int topItem;
  } cases[] = {
      {{"8000"}, 12, 8},            // position 12 on the fifth line
      {{"3500"}, 3, 0},             // position 3 already in sight: the list stays
      {{"4500", "3500"}, 3, 1},     // shown from 5 (top 1), 3 is in sight
      {{"8000", "3500"}, 3, 3},     // out of sight above: scrolled just far enough
      {{"2000", "10500"}, 17, 13},  // near the end the lines after it stay empty
  };
  for (const auto& c : cases) {
    // The top line depends on where the list stood before, so each case has to begin with a newly
    // opened database.
    openDatabase(20);
    for (const char* k : c.kilohertz) tuneOnPanel(k);
    EXPECT_EQ(dialog->list->focused, c.focused) << c.kilohertz.back();
    EXPECT_EQ(dialog->list->topItem, c.topItem) << c.kilohertz.back();
  }
  EXPECT_EQ(listLine(4).substr(0, 16), "10.500.000  FAX ") << "position 17 on the fifth line";
}

TEST_F(DatabaseDialogTest, TuneSendsTheFocusedRecordsWholeSettingAsOneFrame) {
  key(kb::kDown);
  key(kb::kDown);
  EXPECT_TRUE(frames().empty()) << "not tuning while scrolling";
  key(toolkit::altCode('T'));
  EXPECT_EQ(frames(), std::vector<Frame>{frameOfEntry(2)});
  EXPECT_EQ(panel->panelData(), TestDatabase::settingAt(2)) << "the panel shows it";
  EXPECT_EQ(recordBuffer.modeName(), TestDatabase::modeAt(2)) << "the whole record was read";
  clearFrames();
  click({10, kDialogAt.y + 14});  // the button itself
  EXPECT_EQ(frames(), std::vector<Frame>{frameOfEntry(2)});
  EXPECT_EQ(dialog->list->focused, 2);
}

TEST_F(DatabaseDialogTest, APlainLetterPressesNoButton) {
  // Only a message box takes a hot letter without Alt: t here must not tune.
  key(kb::kDown);
  key(toolkit::keyCodeOfChar('t'));
  key(toolkit::keyCodeOfChar('T'));
  // The focus stands on entry 1, so a button press would have had something to tune and would show
  // up as a frame.
  EXPECT_TRUE(frames().empty());
}

// Given the database window focused, a typed frequency should go to the panel's entry,
// which takes the focus, and Enter send it there, as if F6 had come first; from a button
// or the check box too. The list then follows the receiver.
TEST_F(DatabaseDialogTest, TypedDigitsTuneThroughThePanel) {
  const struct {
    const char* where;
    std::string typed;
    int32_t hertz;
  } cases[] = {{"list", "6000", 6'000'000},
               {"button", "4500.00", 4'500'000},
               {"check box", "7000", 7'000'000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    dialog->select();
    if (std::string(c.where) == "list") dialog->list->select();
    if (std::string(c.where) == "button") key(kb::kTab);
    if (std::string(c.where) == "check box") dialog->tuneWhileScrolling->select();
    run();
    clearFrames();
    ASSERT_TRUE(dialog->getState(toolkit::sfFocused));
    type(c.typed);
    EXPECT_TRUE(panel->getState(toolkit::sfFocused)) << "the panel took the focus";
    EXPECT_TRUE(panel->entryActive());
    EXPECT_EQ(panel->frequencyReadout()->frequency(), c.hertz);
    EXPECT_TRUE(frames().empty()) << "nothing before Enter";
    key(kb::kEnter);
    EXPECT_EQ(frames(), std::vector<Frame>{defaultFrameAt(c.hertz)});
    EXPECT_EQ(dialog->list->focusedEntry()->Frequency, c.hertz) << "the list follows";
    EXPECT_EQ(app->desktop()->current(), panel) << "Enter opened no entry dialog";
  }
}

TEST_F(DatabaseDialogTest, TuneWhileScrollingSendsAFramePerLinePassedWhenChecked) {
  key(kb::kDown);
  EXPECT_TRUE(frames().empty()) << "unchecked";
  checkTuneWhileScrolling();
  key(kb::kDown);
  key(kb::kDown);
  key(kb::kUp);
  // The unchecked move to 1 sent nothing. The three checked moves reach 2, 3 and 2 again, and
  // going back to an entry sends its frame once more.
  EXPECT_EQ(frames(), (std::vector<Frame>{frameOfEntry(2), frameOfEntry(3), frameOfEntry(2)}));
  clearFrames();
  key(kb::kPgDn);  // eight lines on: the line it lands on
  // From 2 to 10 the seven entries jumped over send no frames.
  EXPECT_EQ(frames(), std::vector<Frame>{frameOfEntry(10)});
  clearFrames();
  key(kb::kCtrlPgDn);
  key(kb::kDown);  // already on the last line: no move, no frame
  EXPECT_EQ(frames(), std::vector<Frame>{frameOfEntry(19)});
}

TEST_F(DatabaseDialogTest, TuneWhileScrollingOnlyWhileTheDialogHasTheFocus) {
  // Given the box checked, following the panel moves the list but never tunes back.
  checkTuneWhileScrolling();
  tuneOnPanel("6000");
  EXPECT_EQ(dialog->list->focused, 8);
  // The size has to be asserted first, as the next line reads the first frame.
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(frames()[0], defaultFrameAt(6'000'000)) << "only the panel's own frame";
}

// Given "Tune while scrolling" checked, the wheel should scroll the list three lines a
// notch without moving its focus, so nothing is tuned; a notch over the panel's readout
// then tunes the receiver, and the list, whose window keeps the focus, stays put.
TEST_F(DatabaseDialogTest, TheWheelScrollsTheListAndTunesNothing) {
  checkTuneWhileScrolling();
  key(kb::kDown);
  clearFrames();
  const std::string sixth = listLine(6);
  script.wheel({kListTextAt.x + 4, kListTextAt.y + 2}, -1);
  script.wheel({kListTextAt.x + 4, kListTextAt.y + 2}, -1);
  run();
  EXPECT_EQ(dialog->list->topItem, 6);
  EXPECT_EQ(dialog->list->focused, 1);
  EXPECT_EQ(listLine(0), sixth);
  EXPECT_TRUE(frames().empty()) << "the wheel tunes nothing";
  script.wheel({kListTextAt.x + 4, kListTextAt.y + 2}, 1);
  run();
  EXPECT_EQ(dialog->list->topItem, 3);
  EXPECT_TRUE(frames().empty());

  PanelData stepped = panel->panelData();
  stepped.frequency += 1'000;
  const auto frame = encodeCommandFrame(stepped, 63);
  ASSERT_TRUE(frame.has_value());
  script.wheel({kReadoutAt.x + 7, kReadoutAt.y + 1}, 1);
  run();
  EXPECT_EQ(frames(), std::vector<Frame>{Frame(frame->bytes.begin(), frame->bytes.end())});
  EXPECT_TRUE(dialog->list->getState(toolkit::sfFocused));
  EXPECT_EQ(dialog->list->focused, 1);
  key(kb::kDown);
  EXPECT_EQ(dialog->list->focused, 2);
  EXPECT_EQ(frames().back(), frameOfEntry(2)) << "keys still tune while scrolling";
}

TEST_F(DatabaseDialogTest, ScanStepsVisitTheMarkedEntriesRoundTheIndex) {
  // One scan command with what it must lead to. The search begins at scanPosition itself, not
  // beside it, and leaves it one past the tuned entry in the direction of the step: after 2 it is
  // 3 going forward and 1 going backward.
  struct Step {
    uint16_t command;
    int tuned;
    // May rest just outside the index, at -1 or at the count. The next step brings it round.
    int16_t positionAfter;
  };
  const uint16_t next = cmScanNext;
  const uint16_t previous = cmScanPrevious;
  // A position outside the index wraps before the search, whatever the direction: 20 becomes 0 and
  // -1 becomes 19. That is why a backward step right after tuning 19 lands on 0, and a forward
  // step right after tuning 0 lands on 19. Turning back tunes the entry at scanPosition if it is
  // marked (3 in {2, 3}), and otherwise the one just left (2 in {2, 5}).
  const struct {
    const char* name;
    std::vector<int> marked;
    int16_t start;
    std::vector<Step> steps;
  } cases[] = {
      {"forward over 2 and 5", {2, 5}, 0, {{next, 2, 3}, {next, 5, 6}, {next, 2, 3}, {next, 5, 6}}},
      {"backward after forward, next one unmarked", {2, 5}, 0, {{next, 2, 3}, {previous, 2, 1}}},
      {"backward after forward, next one marked", {2, 3}, 0, {{next, 2, 3}, {previous, 3, 2}}},
      {"backward wraps below the first", {2, 5}, 0, {{previous, 5, 4}, {previous, 2, 1}}},
      {"past the end starts at the first", {0, 19}, 20, {{next, 0, 1}}},
      {"backward right after the last", {0, 19}, 19, {{next, 19, 20}, {previous, 0, -1}}},
      {"forward right after the first", {0, 19}, 0, {{previous, 0, -1}, {next, 19, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openDatabase(20);
    markForScanning(c.marked);
    dialog->scanPosition = c.start;
    for (const Step& s : c.steps) {
      // message() returns the view that claimed the broadcast, which tells the sender that an
      // entry was tuned.
      EXPECT_EQ(toolkit::message(dialog, evBroadcast, s.command), dialog) << "claimed";
      run();
      EXPECT_EQ(dialog->list->focused, s.tuned);
      EXPECT_EQ(frames(), std::vector<Frame>{frameOfEntry(s.tuned)});
      EXPECT_EQ(dialog->scanPosition, s.positionAfter);
      clearFrames();
    }
  }
}

TEST_F(DatabaseDialogTest, ALockedOutEntryIsSkippedByTheScanThatListens) {
  platform::FakeAudioSource source;
  AudioSquelch squelch(source, clock);
  markForScanning({2, 5, 9});
  const auto tuned = [&](uint16_t command) {
    toolkit::message(dialog, evBroadcast, command);
    run();
    return dialog->list->focused;
  };
  // Without the squelch lockouts are kept but not applied.
  scan.lockouts = {{TestDatabase::settingAt(5).frequency, TestDatabase::modeAt(5)}};
  EXPECT_EQ(tuned(cmScanNext), 2);
  EXPECT_EQ(tuned(cmScanNext), 5);
  scan.squelch = &squelch;
  EXPECT_EQ(tuned(cmScanNext), 9);
  EXPECT_EQ(tuned(cmScanNext), 2);
  EXPECT_EQ(tuned(cmScanNext), 9) << "5 is skipped";
  toolkit::message(dialog, evBroadcast, cmScanLockOut);
  EXPECT_EQ(scan.lockouts.size(), 2u);
  EXPECT_EQ(tuned(cmScanNext), 2);
  EXPECT_EQ(tuned(cmScanNext), 2) << "9 is locked out too";
  scan.lockouts = {{TestDatabase::settingAt(2).frequency, TestDatabase::modeAt(2)}};
  EXPECT_EQ(tuned(cmScanPrevious), 9);
  scan.squelch = nullptr;
}

TEST_F(DatabaseDialogTest, AScanStepShowsTheEntryOnTheFifthLine) {
  markForScanning({12});
  toolkit::message(dialog, evBroadcast, cmScanNext);
  run();
  // Position 12 less the four lines above it, the same place as when 8000 kHz is tuned on the
  // panel.
  EXPECT_EQ(dialog->list->topItem, 8);
  EXPECT_EQ(listLine(4).substr(0, 16), " 8.000.000  FAX ");
}

TEST_F(DatabaseDialogTest, AScanStepWithNothingMarkedDoesNothing) {
  // Twenty unmarked entries let the search go all the way round without a hit; an empty index
  // gives it no entry to visit at all.
  for (int count : {20, 0}) {
    openDatabase(count);
    // A start other than 0 makes any change of the position visible, and with the empty index it
    // lies past the end.
    dialog->scanPosition = 3;
    for (uint16_t command : {cmScanNext, cmScanPrevious}) {
      EXPECT_EQ(toolkit::message(dialog, evBroadcast, command), nullptr) << "not claimed";
      EXPECT_EQ(dialog->scanPosition, 3);
      EXPECT_EQ(dialog->list->focused, 0);
    }
    run();
    EXPECT_TRUE(frames().empty());
  }
}

TEST_F(DatabaseDialogTest, AnEmptyIndexShowsNothingAndTunesNothing) {
  openDatabase(0);
  checkTuneWhileScrolling();
  // This text does not come from getText(), which returns an empty line where there is no entry.
  EXPECT_EQ(listLine(0).substr(0, 7), "<empty>");
  for (uint16_t k : {kb::kDown, kb::kPgDn, kb::kEnd, kb::kSpace, toolkit::altCode('T')}) key(k);
  tuneOnPanel("7000");
  // With a count of 0, position 0 is also one past the end, so the focus stands on no entry.
  EXPECT_EQ(dialog->list->focused, 0);
  ASSERT_EQ(frames().size(), 1u) << "only the panel's own frame";
}

// A window that stands for an entry dialog with unsaved changes: it claims the
// question whether editors may close, and notes who asked.
class UnsavedEditor : public toolkit::Window {
 public:
  UnsavedEditor() : Window({40, 5, 70, 15}, "EDITOR") { eventMask |= evBroadcast; }
  void handleEvent(toolkit::Event& event) override {
    if (event.what == evBroadcast && event.message.command == cmQueryCloseEditors) {
      // Noted whether or not the question is refused, so that the test can tell a question
      // answered with yes from one never asked.
      askedBy = event.message.infoPtr;
      // Clearing the event is the claim: the sender sees that somebody answered, and reads it as a
      // refusal.
      if (refuse) clearEvent(event);
    }
    Window::handleEvent(event);
  }
  bool refuse = true;
  void* askedBy = nullptr;
};

TEST_F(DatabaseDialogTest, QuitAndCloseAreRefusedWhileAnEntryDialogClaimsTheQuestion) {
  auto* editor = app->desktop()->insert(std::make_unique<UnsavedEditor>());
  // Only quitting and closing put the question. For cmOK and cmValid the editor would refuse, but
  // the dialog stays valid because it is not asked.
  const struct {
    uint16_t command;
    bool refuse;
    bool valid;
    bool asked;
  } cases[] = {
      {toolkit::cmQuit, true, false, true}, {toolkit::cmClose, true, false, true},
      {toolkit::cmQuit, false, true, true}, {toolkit::cmClose, false, true, true},
      {toolkit::cmOK, true, true, false},   {toolkit::cmValid, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    editor->refuse = c.refuse;
    // Without this reset, the asker noted in an earlier case would pass for one in this case.
    editor->askedBy = nullptr;
    EXPECT_EQ(dialog->valid(c.command), c.valid);
    EXPECT_EQ(editor->askedBy, c.asked ? dialog : nullptr);
  }
}

TEST_F(DatabaseDialogTest, TheToolkitsCloseCommandIsIgnored) {
  // Closing is tried as a command that names the dialog and as the key Alt-F3.
  toolkit::message(app->desktop(), evCommand, toolkit::cmClose, dialog);
  key(kb::kAltF3);
  EXPECT_TRUE(app->desktop()->contains(dialog));
}

TEST_F(DatabaseDialogTest, DestructionClearsTheProgramWideReference) {
  ASSERT_EQ(databaseDialog.view, dialog);
  (void)app->desktop()->remove(dialog);
  EXPECT_EQ(databaseDialog.view, nullptr);
  dialog = nullptr;
  tuneOnPanel("7000");
  EXPECT_EQ(frames().size(), 1u) << "the panel finds no database and tunes on";
}

TEST_F(DatabaseDialogTest, ARefusedNewDialogIsDestroyedAndClearsTheReference) {
  platform::FakeHeapGauge heap(1 << 20);
  const platform::ScopedHeapGauge installed(heap);
  const platform::ScopedLowMemoryReserve reserve(2 << 20);
  auto refused = std::make_unique<DatabaseDialog>(db, scan, recordBuffer, databaseDialog);
  databaseDialog.view = refused.get();
  EXPECT_EQ(app->validView(std::move(refused)), nullptr);
  EXPECT_EQ(databaseDialog.view, nullptr);
}

}  // namespace
}  // namespace pr2250
