// SPDX-License-Identifier: GPL-3.0-or-later
// The database dialog opening entry dialogs: Add at the receiver's setting, View/Edit
// on the focused record, a second View/Edit, no memory, and quitting over a changed one.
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

// The entry dialogs on the desktop, front first.
std::vector<EntryDialog*> entryDialogs(toolkit::Group& desktop) {
  std::vector<EntryDialog*> found;
  // Subviews run from back to front, so walking them in reverse gives the front dialog first.
  // Views of another type, such as the database dialog, fail the cast and are passed over.
  for (auto it = desktop.subviews().rbegin(); it != desktop.subviews().rend(); ++it) {
    if (auto* d = dynamic_cast<EntryDialog*>(it->get())) found.push_back(d);
  }
  return found;
}

// Reads the controls back through getData(), the way SaveRecord does, so a test compares what a
// save would store and not what was loaded.
FrequencyRecord recordOf(EntryDialog& dialog) {
  std::array<uint8_t, FrequencyRecord::kSize> bytes{};
  dialog.getData(bytes);
  return FrequencyRecord::decode(bytes);
}

class OpenEntryTest : public DatabaseDialogTest {
 protected:
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    // The modes found in the test database's entries, which repeat every five: position 0 is USB
    // and so is position 5.
    db.ModeCatalogue = BuildModeCatalogue({"CW", "FAX", "RTTY", "SITOR-B", "USB"});
  }
  // The record a new entry for the panel's current setting starts from.
  FrequencyRecord receiverRecord() {
    // Only the panel data is filled in. Mode and comment keep their defaults, so a comparison with
    // this record also proves both are empty.
    FrequencyRecord r;
    r.Panel = encodePanelData(panel->panelData());
    return r;
  }
  // Double click on the list's visible line.
  void doubleClick(int line) {
    const toolkit::Point at{kListTextAt.x + 2, kListTextAt.y + line};
    click(at);
    click(at);
  }
};

TEST_F(OpenEntryTest, AddOpensANewEntryAtTheReceiversSetting) {
  // Given the receiver at 14,235.67 kHz in CW, each way of adding opens an entry for it.
  startWith({14'235'670, 77, 4, 1, 2, 9});
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Enter on the list (the default button)", [&] { key(kb::kEnter); }},
      {"Ins", [&] { key(kb::kIns); }},
      {"Alt+A", [&] { key(toolkit::altCode('A')); }},
      {"a click on the button",
       [&] {
         click({10, kDialogAt.y + 12});
       }},
  };
  for (const auto& [name, add] : ways) {
    SCOPED_TRACE(name);
    // The entry dialog opened by the previous way stays on the desktop in front, so the database
    // dialog and its list must be selected again before the next way is tried.
    dialog->select();
    dialog->list->select();
    run();
    // Dialogs pile up over the four ways, hence the count before each one: the second way goes
    // from one to two.
    const size_t before = entryDialogs(*app->desktop()).size();
    add();
    const auto open = entryDialogs(*app->desktop());
    ASSERT_EQ(open.size(), before + 1);
    EXPECT_EQ(open.front()->sourceRecord, nullptr) << "a new record";
    EXPECT_EQ(recordOf(*open.front()), receiverRecord()) << "empty mode, no comment";
    EXPECT_EQ(app->desktop()->current(), open.front());
  }
  // Opening entries takes the panel's setting without sending the receiver a frame.
  EXPECT_TRUE(frames().empty());
}

TEST_F(OpenEntryTest, ViewEditOpensTheFocusedRecord) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Alt+V", [&] { key(toolkit::altCode('V')); }},
      {"Space", [&] { key(kb::kSpace); }},
      {"a double click", [&] { doubleClick(3); }},
  };
  for (const auto& [name, view] : ways) {
    SCOPED_TRACE(name);
    // Reopened for each way, so that three Downs lead from entry 0 to entry 3, the same line the
    // double click hits.
    openDatabase(20);
    key(kb::kDown);
    key(kb::kDown);
    key(kb::kDown);
    view();
    const auto open = entryDialogs(*app->desktop());
    ASSERT_EQ(open.size(), 1u);
    // A sourceRecord that is not null marks the dialog as editing a record already in the file;
    // SaveRecord chooses between replacing and appending by it.
    EXPECT_EQ(open.front()->sourceRecord, &open.front()->fileCopy);
    EXPECT_EQ(open.front()->fileCopy.frequency(), TestDatabase::hertzAt(3));
    // The controls give back exactly the record that was read, so opening and saving without a
    // change loses nothing.
    EXPECT_EQ(recordOf(*open.front()), open.front()->fileCopy);
    EXPECT_EQ(recordOf(*open.front()).modeName(), TestDatabase::modeAt(3));
    (void)app->desktop()->remove(open.front());
  }
  EXPECT_TRUE(frames().empty());
}

TEST_F(OpenEntryTest, ViewEditTwiceBringsTheFirstEntryDialogToTheFront) {
  key(kb::kDown);
  key(toolkit::altCode('V'));
  ASSERT_EQ(entryDialogs(*app->desktop()).size(), 1u);
  EntryDialog* first = entryDialogs(*app->desktop()).front();
  // Puts the database dialog in front of the entry dialog, so that the second Alt+V has something
  // to bring forward.
  dialog->select();
  run();
  ASSERT_EQ(app->desktop()->current(), dialog);
  key(toolkit::altCode('V'));
  const auto open = entryDialogs(*app->desktop());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open.front(), first);
  EXPECT_EQ(app->desktop()->current(), first);
  EXPECT_EQ(app->desktop()->subviews().back().get(), first) << "in front";
  // Another entry gets a dialog of its own.
  dialog->select();
  key(kb::kDown);
  key(toolkit::altCode('V'));
  EXPECT_EQ(entryDialogs(*app->desktop()).size(), 2u);
}

TEST_F(OpenEntryTest, ViewEditWithoutAnEntryAtTheFocusDoesNothing) {
  // Tries both keys and then the command sent straight to the dialog, so the check for an entry is
  // also tested where no key handling comes before it.
  const auto tryKeys = [&] {
    dialog->select();
    dialog->list->select();
    run();
    key(toolkit::altCode('V'));
    key(kb::kSpace);
    toolkit::message(dialog, evCommand, cmViewEditRecord);
    run();
  };
  // Above every entry (a click there would focus the last entry, which exists).
  tuneOnPanel("20000");
  // The last of the 20 entries stands at 11,500 kHz, so 20,000 kHz leaves the list's focus past
  // the end.
  tryKeys();
  EXPECT_TRUE(entryDialogs(*app->desktop()).empty());
  openDatabase(0);
  tryKeys();
  doubleClick(0);
  EXPECT_TRUE(entryDialogs(*app->desktop()).empty());
  key(kb::kIns);
  EXPECT_EQ(entryDialogs(*app->desktop()).size(), 1u) << "a new record can still be added";
}

TEST_F(OpenEntryTest, NoMemoryForAnEntryDialogSaysSoAndChangesNothing) {
  std::vector<std::string> boxes;
  input.whileWaiting = [&] {
    const auto at = screen.find("Cannot make a new record");
    if (at) boxes.push_back(screen.rowText(at->y));
  };
  platform::FakeHeapGauge heap(0);
  {
    // The empty heap lasts for the one key press only; the checks below run with the usual gauge
    // back in place.
    const platform::ScopedHeapGauge installed(heap);
    // Scheduled before Ins is pressed, because the message box holds up key() until something
    // answers it.
    input.keyAt(clock.monotonicMs() + 1000, kb::kEnter);  // OK
    key(kb::kIns);
  }
  input.whileWaiting = nullptr;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(entryDialogs(*app->desktop()).empty());
  EXPECT_EQ(app->desktop()->current(), dialog);
  EXPECT_TRUE(frames().empty());
}

TEST_F(OpenEntryTest, QuitIsRefusedWhileAChangedEntryDialogIsKeptOpen) {
  // Given a new entry (always changed), Alt+X asks it; Esc at the question keeps it.
  key(kb::kIns);
  ASSERT_EQ(entryDialogs(*app->desktop()).size(), 1u);
  bool asked = false;
  // Once set the flag stays set, since later looks may find the question already gone from the
  // screen.
  input.whileWaiting = [&] { asked = asked || screen.find("The record has changed.").has_value(); };
  input.keyAt(clock.monotonicMs() + 1000, kb::kEsc);
  // Asks the database dialog directly, as quitting would. False refuses the quit, and it comes
  // back only after the scheduled Esc has answered the question.
  EXPECT_FALSE(dialog->valid(toolkit::cmQuit));
  input.whileWaiting = nullptr;
  EXPECT_TRUE(asked);
  EXPECT_EQ(entryDialogs(*app->desktop()).size(), 1u);
}

}  // namespace
}  // namespace pr2250
