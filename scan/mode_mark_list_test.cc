// SPDX-License-Identifier: GPL-3.0-or-later
// The mode list of the scan selection: its moves over 30 modes, the wheel, the rows it
// draws and their fixed colours, marking by Enter, and a catalogue shorter than the list.
#include "scan/mode_mark_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/mode_catalogue.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/keys.h"
#include "scan/scan_fixture.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using toolkit::Point;

// Mode names M00, M01, ... in catalogue order.
std::vector<std::string> numberedModes(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    // The padding keeps the names three characters long, 7 as M07 and 12 as M12, so their sorted
    // order is numeric and shownTop can read two digits.
    names.push_back((i < 10 ? "M0" : "M") + std::to_string(i));
  }
  return names;
}

// The list at 2,1 in a dialog at 0,0 on the desktop (row 1 of the screen), beside an
// input line that can take the focus from it.
class ModeMarkListTest : public ::testing::Test {
 protected:
  // Row 2 is the desktop's first row 1 plus the list's own row 1 inside the dialog.
  static constexpr Point kListAt{2, 2};  // screen cell of the list's first row

  void SetUp() override { useModes(numberedModes(30)); }
  void TearDown() override { app.reset(); }

  void useModes(const std::vector<std::string>& names) {
    // The old app must go before its catalogue is replaced, as its list still points into it. On a
    // second call `list` dangles from here until the new list is inserted.
    app.reset();
    catalogue = BuildModeCatalogue(names);
    app = std::make_unique<toolkit::Application>(
        toolkit::Environment{env.screen, env.input, env.clock});
    auto dialog = std::make_unique<toolkit::Dialog>(toolkit::Rect{0, 0, 30, 12}, "T");
    list = dialog->insert(std::make_unique<ModeMarkList>(toolkit::Rect{2, 1, 22, 8}, scanActive));
    list->SetModes(catalogue.get());
    dialog->insert(std::make_unique<toolkit::InputLine>(toolkit::Rect{2, 9, 10, 10}, 5));
    // The tests send keys straight after this, so the list and not the input line must hold the
    // focus.
    dialog->selectNext(false);
    app->desktop()->insert(std::move(dialog));
    app->processPendingInput();
  }
  void keys(const std::vector<uint16_t>& codes) {
    for (uint16_t c : codes) env.input.key(c);
    app->processPendingInput();
  }
  std::string shownRow(int r) { return env.screen.text(kListAt.x, kListAt.y + r, 20); }
  uint8_t rowAttr(int r) { return env.screen.attrAt(kListAt.x, kListAt.y + r); }
  // The first mode shown, as a position, read off the screen.
  int shownTop() { return std::stoi(shownRow(0).substr(2, 2)); }

  toolkit::HeadlessEnvironment env;
  std::unique_ptr<StringKeyCollection> catalogue;  // shown by the list, outlives the app
  std::unique_ptr<toolkit::Application> app;
  ModeMarkList* list = nullptr;
  bool scanActive = false;
};

TEST_F(ModeMarkListTest, MovesOverThirtyModes) {
  struct Case {
    const char* what;
    int focusTo;
    std::vector<uint16_t> keys;
    int top;
    int current;
  };
  // n times Down, then the keys given.
  auto downs = [](size_t n, std::vector<uint16_t> then = {}) {
    std::vector<uint16_t> k(n, kb::kDown);
    k.insert(k.end(), then.begin(), then.end());
    return k;
  };
  // FocusTo puts its mode on the top row, so the starting window follows from it: 22 and seven
  // Downs pass through 28 with top 22, and reaching 29 sets top to 23. For the page near the end,
  // 21 + 7 leaves the window, top 28 is cut back to 23 and the cursor follows.
  const Case cases[] = {
      {"PgDn from 0 shows 7..13, cursor on 7", 0, {kb::kPgDn}, 7, 7},
      {"Down from 28 to 29 shows 23..29", 22, downs(7), 23, 29},
      {"PgUp from 10 with 7 on top", 7, downs(3, {kb::kPgUp}), 3, 3},
      {"PgDn from 24 goes to the last mode", 18, downs(6, {kb::kPgDn}), 23, 29},
      {"Down off the bottom row scrolls by one", 0, downs(7), 1, 7},
      {"Up off the top row scrolls by one", 5, {kb::kUp}, 4, 4},
      {"PgUp near the first mode stops there", 2, {kb::kPgUp}, 0, 0},
      {"PgDn within seven of the end shows the last seven", 21, {kb::kPgDn}, 23, 23},
      {"Down at the last mode stays", 23, downs(9), 23, 29},
      {"Up at the first mode stays", 0, {kb::kUp}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->FocusTo(c.focusTo);
    keys(c.keys);
    EXPECT_EQ(list->topPosition(), c.top);
    EXPECT_EQ(list->currentPosition(), c.current);
    // Position and colour are also read off the screen, so a move that forgot to redraw fails
    // here.
    EXPECT_EQ(shownTop(), c.top);
    EXPECT_EQ(rowAttr(c.current - c.top), ModeMarkList::kCursorAttr);
  }
}

TEST_F(ModeMarkListTest, RowsShowABlankAndTheNameCutToTwentyCells) {
  // The catalogue sorts the names, so the twenty-letter one comes first and USB last of seven.
  useModes({"AM", "CW", "FAX", "UNKNOWN", "USB", "ABCDEFGHIJKLMNOPQRST", "LSB"});
  // The blank for the check mark takes one cell, leaving 19 for the name; the T is lost.
  EXPECT_EQ(shownRow(0), " ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(shownRow(1), " AM                 ");
  EXPECT_EQ(shownRow(6), " USB                ");
}

TEST_F(ModeMarkListTest, FixedColoursWithAndWithoutFocus) {
  // These marks go straight into the catalogue, past the list; the FocusTo in each case draws
  // them.
  SetModeSelectedAt(catalogue.get(), 0, true);
  SetModeSelectedAt(catalogue.get(), 2, true);
  struct Case {
    const char* what;
    int cursor;
    bool focused;
    std::vector<uint8_t> attrs;  // rows 0..3
  };
  // Colours stand here as numbers, so a changed constant in the class shows up as a failure.
  const Case cases[] = {
      {"focused, cursor on a marked mode", 0, true, {0x2E, 0x30, 0x1E, 0x30}},
      {"focused, cursor on an unmarked mode", 1, true, {0x1E, 0x2F, 0x1E, 0x30}},
      {"not focused, cursor on a marked mode", 0, false, {0x3E, 0x30, 0x1E, 0x30}},
      {"not focused, cursor on an unmarked mode", 1, false, {0x1E, 0x3E, 0x1E, 0x30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without focus leaves it on the input line, and the Downs below need it back.
    list->select();
    list->FocusTo(0);
    keys(std::vector<uint16_t>(static_cast<size_t>(c.cursor), kb::kDown));
    // The list leaves Tab unused, so the dialog moves the focus on.
    if (!c.focused) keys({kb::kTab});
    ASSERT_EQ(list->focused(), c.focused);
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(rowAttr(r), c.attrs[static_cast<size_t>(r)]) << "row " << r;
  }
}

TEST_F(ModeMarkListTest, EnterTogglesTheModeUnderTheCursorAndClearsScanActive) {
  keys({kb::kDown, kb::kDown});
  scanActive = true;
  keys({kb::kEnter});
  EXPECT_FALSE(scanActive);
  EXPECT_EQ(ModeMarks(catalogue.get())[2], 1);
  EXPECT_EQ(rowAttr(2), ModeMarkList::kCursorMarkedAttr);
  // Set again because the first Enter cleared it; otherwise the next check would pass without the
  // second Enter doing anything.
  scanActive = true;
  keys({kb::kEnter});
  EXPECT_FALSE(scanActive);
  EXPECT_EQ(ModeMarks(catalogue.get()), std::vector<int>(30, 0));
}

TEST_F(ModeMarkListTest, MarkedModesShowACheckMarkBeforeTheirName) {
  SetModeSelectedAt(catalogue.get(), 1, true);
  SetModeSelectedAt(catalogue.get(), 29, true);
  // Marks set behind the list's back appear only after a redraw, and with no input to process the
  // screen is flushed by hand.
  list->drawView();
  app->flushScreen();
  EXPECT_EQ(shownRow(0), " M00                ");
  // The hex escape ends before M, which is no hex digit, so this is the mark byte and then the
  // name.
  EXPECT_EQ(shownRow(1), "\xFBM01                ");
  // The cursor goes 7, 14, 21, 23 and 29: the fourth page is cut at the last full window, the
  // fifth at the last mode, on row 6.
  keys({kb::kPgDn, kb::kPgDn, kb::kPgDn, kb::kPgDn, kb::kPgDn});
  EXPECT_EQ(shownRow(6), "\xFBM29                ");
  keys({kb::kEnter});
  EXPECT_EQ(shownRow(6), " M29                ") << "unmarked again";
}

TEST_F(ModeMarkListTest, TypedCharactersFindTheFirstModeThatBeginsWithThem) {
  // 0 ALE, 1 AM, 2 CW, 3 RTTY, 4 RTTY-50, 5 RTTY-75, 6 SITOR-A, 7 SITOR-B, 8 TIME-SIGNAL,
  // 9 UNKNOWN, 10 USB.
  useModes({"ALE", "AM", "CW", "RTTY", "RTTY-50", "RTTY-75", "SITOR-A", "SITOR-B", "TIME-SIGNAL",
            "UNKNOWN", "USB"});
  auto typed = [](const std::string& text, std::vector<uint16_t> then = {}) {
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(toolkit::keyCodeOfChar(static_cast<uint8_t>(c)));
    k.insert(k.end(), then.begin(), then.end());
    return k;
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int current;
    int top;
    const char* search;
  };
  // With eleven modes top stops at 11 - 7 = 4, so SITOR-B at 7 shows on row 3. In RX the X is
  // refused and R stays. After U and Backspace the empty search matches mode 0.
  const Case cases[] = {
      {"a capital moves the cursor to the top row", typed("R"), 3, 3, "R"},
      {"small letters search as capitals", typed("sitor-b"), 7, 4, "SITOR-B"},
      {"the last seven modes always fill the list", typed("T"), 8, 4, "T"},
      {"a longer prefix of a later mode", typed("RTTY-7"), 5, 4, "RTTY-7"},
      {"a character no mode has is left out", typed("RX"), 3, 3, "R"},
      {"nothing begins with it", typed("X"), 0, 0, ""},
      {"Backspace takes the last character back", typed("RTTY-7", {kb::kBack}), 4, 4, "RTTY-"},
      {"Backspace down to nothing goes to the first mode", typed("U", {kb::kBack}), 0, 0, ""},
      {"Backspace without a search stays", typed("", {kb::kDown, kb::kBack}), 1, 0, ""},
      {"a move ends the search", typed("U", {kb::kDown}), 10, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->FocusTo(0);
    keys(c.keys);
    EXPECT_EQ(list->currentPosition(), c.current);
    EXPECT_EQ(list->topPosition(), c.top);
    EXPECT_EQ(list->searchText(), c.search);
    EXPECT_EQ(rowAttr(c.current - c.top), ModeMarkList::kCursorAttr);
  }
  keys(typed("r", {kb::kEnter}));
  EXPECT_EQ(ModeMarks(catalogue.get())[3], 1) << "Enter marks the mode found";
  // Had Enter kept the R, this would look for RS, match nothing and leave the cursor on 3.
  keys(typed("s"));
  EXPECT_EQ(list->currentPosition(), 6) << "after a mark the search starts afresh";
  EXPECT_EQ(list->searchText(), "S");
}

TEST_F(ModeMarkListTest, KeysDoNothingWithoutTheFocus) {
  // Tab comes first, so Down and Enter reach the input line.
  keys({kb::kTab, kb::kDown, kb::kEnter});
  EXPECT_EQ(list->currentPosition(), 0);
  EXPECT_EQ(ModeMarks(catalogue.get()), std::vector<int>(30, 0));
}

TEST_F(ModeMarkListTest, AClickGivesTheFocusWithoutMovingTheCursor) {
  keys({kb::kDown, kb::kTab});
  ASSERT_FALSE(list->focused());
  // Row 5 of the list is clicked while the cursor is on row 1, so a click that moved it would
  // show.
  env.input.click({kListAt.x + 4, kListAt.y + 5});
  app->processPendingInput();
  EXPECT_TRUE(list->focused());
  EXPECT_EQ(list->currentPosition(), 1);
  EXPECT_EQ(rowAttr(1), ModeMarkList::kCursorAttr);
}

// Given 30 modes, each notch should move the rows three modes within the catalogue and
// leave the cursor, focused or not; the next key of the list's brings the cursor back
// into sight and acts from it.
TEST_F(ModeMarkListTest, TheWheelScrollsTheRowsAndLeavesTheCursor) {
  // A notch of -1 adds 3 to top. Nine give 27, cut to 23; from 2 the last case runs 5, 2 and then
  // 0 instead of -1.
  const struct {
    int focusTo;
    std::vector<int8_t> notches;
    int top;
  } cases[] = {
      {0, {-1}, 3}, {0, {-1, -1}, 6}, {0, std::vector<int8_t>(9, -1), 23},
      {0, {1}, 0},  {23, {1}, 20},    {2, {-1, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    list->FocusTo(c.focusTo);
    for (int8_t notch : c.notches) env.input.wheel({kListAt.x + 3, kListAt.y + 2}, notch);
    app->processPendingInput();
    EXPECT_EQ(list->topPosition(), c.top) << c.focusTo;
    EXPECT_EQ(list->currentPosition(), c.focusTo);
    EXPECT_EQ(shownTop(), c.top);
  }
  list->FocusTo(0);
  env.input.wheel({kListAt.x + 3, kListAt.y + 2}, -1);
  app->processPendingInput();
  for (int r = 0; r < ModeMarkList::kRows; ++r) {
    EXPECT_EQ(rowAttr(r), ModeMarkList::kNormalAttr) << "the cursor is out of sight";
  }
  // handleEvent brings mode 0 into view for Tab as well, then puts top back to 3 since the key is
  // not used.
  keys({kb::kTab});
  EXPECT_EQ(list->topPosition(), 3) << "a key of the dialog's leaves the rows";
  // Down first resets top to 0, then moves the cursor from 0 to 1, the mode Enter marks.
  keys({kb::kShiftTab, kb::kDown, kb::kEnter});
  EXPECT_EQ(list->currentPosition(), 1);
  EXPECT_EQ(list->topPosition(), 0);
  EXPECT_EQ(ModeMarks(catalogue.get())[1], 1);
  EXPECT_EQ(rowAttr(1), ModeMarkList::kCursorMarkedAttr);

  keys({kb::kTab});
  ASSERT_FALSE(list->focused());
  env.input.wheel({kListAt.x + 3, kListAt.y + 2}, -1);
  app->processPendingInput();
  EXPECT_EQ(list->topPosition(), 3) << "unfocused, it scrolls too";
  EXPECT_FALSE(list->focused());
}

TEST_F(ModeMarkListTest, FewerThanSevenModesKeepTheFirstOnTopAndBlankTheRest) {
  useModes({"AM", "CW", "USB"});
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int current;
  };
  // PgDn sets the cursor to 2 and top to 2 - 6 = -4, which keepNonNegative raises to 0.
  const Case cases[] = {
      {"PgDn", {kb::kPgDn}, 2},
      {"Down past the last", {kb::kDown, kb::kDown, kb::kDown, kb::kDown}, 2},
      {"PgUp", {kb::kPgDn, kb::kPgUp}, 0},
      {"Down", {kb::kDown}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->FocusTo(0);
    // The wheel has nowhere to go: 3 - 7 is negative, so the greatest top is 0.
    env.input.wheel({kListAt.x + 3, kListAt.y + 1}, -1);
    keys(c.keys);
    EXPECT_EQ(list->topPosition(), 0);
    EXPECT_EQ(list->currentPosition(), c.current);
    EXPECT_EQ(shownRow(0), " AM                 ");
    for (int r = 3; r < 7; ++r) {
      EXPECT_EQ(shownRow(r), std::string(20, ' ')) << "row " << r;
      EXPECT_EQ(rowAttr(r), ModeMarkList::kNormalAttr) << "row " << r;
    }
  }
}

}  // namespace
}  // namespace pr2250
