// SPDX-License-Identifier: GPL-3.0-or-later
// The SELECT TRANSMISSION MODE list: its layout, the prefix search, Backspace, and
// choosing by Enter or a double click.
#include "modes/mode_select_dialog.h"

#include <gtest/gtest.h>

#include "modes/mode_field_fixture.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

// The checks run inside the script, between Down and Esc, because the dialog exists only while
// openList runs it modally.
TEST_F(ModeFieldTest, DialogLayout) {
  input.key(kb::kDown);
  // Set from within the script and compared with null at the end: if the step never ran, its
  // checks would be skipped unnoticed, and this is what makes the test fail then. By that time the
  // dialog is gone, so the pointer must not be followed.
  ModeSelectDialog* seen = nullptr;
  input.then([&] {
    seen = openDialog();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->getBounds(), ModeSelectDialog::kBounds);
    EXPECT_EQ(seen->title(), "SELECT TRANSMISSION MODE");
    EXPECT_EQ(seen->flags & toolkit::wfClose, 0);
    EXPECT_EQ(seen->list()->getBounds(), (toolkit::Rect{1, 1, 33, 7}));
    EXPECT_EQ(seen->list()->vScrollBar()->size(), (toolkit::Point{0, 0}));
    EXPECT_EQ(seen->current(), seen->list());
    EXPECT_EQ(seen->list()->cursor(), (toolkit::Point{1, 0}));
    app.flushScreen();
    // The dialog stands at 22,9 of the desktop, which begins on row 1.
    EXPECT_EQ(screen.text(24, 11, 2), "AM");
    // LSB is mode 5, so it stands on the sixth and last row, 11 + 5 = 16. The blanks after it
    // belong to the expected text.
    EXPECT_EQ(screen.text(24, 16, 6), "LSB   ");
    EXPECT_TRUE(screen.cursor().visible);
    EXPECT_EQ(screen.cursor().position, (toolkit::Point{24, 11}));
  });
  input.key(kb::kEsc);
  run();
  EXPECT_NE(seen, nullptr);
}

struct SearchCase {
  const char* name;
  std::vector<uint16_t> keys;  // typed into the list opened by Down at AM
  int focused;
  int top;
  int searchPos;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

// Makes one key code for each character of `text`, then appends `after`, which holds keys that
// cannot be written as text, such as Backspace or Down.
std::vector<uint16_t> keys(const std::string& text, std::vector<uint16_t> after = {}) {
  std::vector<uint16_t> k;
  for (char c : text) k.push_back(toolkit::keyCodeOfChar(static_cast<uint8_t>(c)));
  k.insert(k.end(), after.begin(), after.end());
  return k;
}

class ModeSearchTest : public ModeFieldTest, public ::testing::WithParamInterface<SearchCase> {};

// The field is empty when Down opens the list, so the search starts without a prefix and a refused
// letter cannot start a new search. The look has to come before Esc, since it records nothing once
// the list is closed.
TEST_P(ModeSearchTest, TypedPrefixMovesTheFocus) {
  const SearchCase& c = GetParam();
  input.key(kb::kDown);
  for (uint16_t k : c.keys) input.key(k);
  look();
  input.key(kb::kEsc);
  run();
  ASSERT_EQ(lists.size(), 1u) << "the list stays open";
  EXPECT_EQ(lists[0].focused, c.focused);
  EXPECT_EQ(lists[0].topItem, c.top);
  EXPECT_EQ(lists[0].searchPos, c.searchPos);
  EXPECT_EQ(lists[0].cursorX, 1 + c.searchPos) << "the cursor stands after the prefix";
  EXPECT_EQ(lists[0].field, "") << "searching leaves the field alone";
  EXPECT_EQ(line->text, "") << "Esc leaves the field as typed";
}

// Expected indices refer to the sorted fixture list. RTTY-7 focuses 10; one Backspace leaves
// RTTY-, whose first match is RTTY-50 at 9, and three leave RTT, which gives RTTY at 8. X would
// stand at 16, past the last mode, so nothing moves. Down after S goes from 11 to 12 without
// scrolling, so the top row stays 11 while the prefix is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeSearchTest,
    ::testing::Values(
        SearchCase{"CapitalLetterMovesFocusAndTopRow", keys("S"), 11, 11, 1},
        SearchCase{"LongerPrefixOfTheSameModeMovesOnlyTheCursor", keys("SIT"), 11, 11, 3},
        SearchCase{"PrefixOfALaterMode", keys("SITOR-B"), 12, 12, 7},
        SearchCase{"UnknownPrefixLeavesFocusAndPrefix", keys("SX"), 11, 11, 1},
        SearchCase{"NothingAfterTheLastMode", keys("X"), 0, 0, 0},
        SearchCase{"SmallLettersSearchAsCapitals", keys("sit"), 11, 11, 3},
        SearchCase{"BlankIsASearchCharacter", keys("SSB "), 13, 13, 4},
        SearchCase{"BlankMatchingNothingChoosesNothing", keys(" "), 0, 0, 0},
        SearchCase{"BackspaceTakesOneBack", keys("SI", {kb::kBack}), 11, 11, 1},
        SearchCase{"BackspaceFocusesTheFirstModeOfTheShorterPrefix", keys("RTTY-7", {kb::kBack}), 9,
                   9, 5},
        SearchCase{"BackspaceRepeated", keys("RTTY-7", {kb::kBack, kb::kBack, kb::kBack}), 8, 8, 3},
        SearchCase{"BackspaceWithoutPrefixDoesNothing", keys("", {kb::kBack}), 0, 0, 0},
        SearchCase{"NavigationClearsThePrefix", keys("S", {kb::kDown}), 12, 11, 0}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The search prefix a list opened from the field starts with, and where typing on in
// the list leads.
struct OpeningCase {
  const char* name;
  std::vector<uint16_t> field;  // typed into the empty field; opens the list
  std::vector<uint16_t> list;   // then typed into the list
  int focused;
  int searchPos;
  const char* chosen;  // the field after Enter in the list
  friend void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }
};

class ModeOpeningTest : public ModeFieldTest, public ::testing::WithParamInterface<OpeningCase> {};

// No step separates the two key groups: the last key of `field` opens the list, so the keys after
// it reach the list. Enter then copies the focused mode into the field, which checks the focus a
// second time through its result.
TEST_P(ModeOpeningTest, SearchGoesOnFromTheTypedText) {
  const OpeningCase& c = GetParam();
  for (uint16_t k : c.field) input.key(k);
  for (uint16_t k : c.list) input.key(k);
  look();
  input.key(kb::kEnter);
  run();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].focused, c.focused);
  EXPECT_EQ(lists[0].searchPos, c.searchPos);
  EXPECT_EQ(lists[0].cursorX, 1 + c.searchPos) << "the cursor stands after the prefix";
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(line->text, c.chosen);
}

// SITOZ would stand at 13, before SSB VOICE, and shares only S with it, hence prefix length 1.
// ZZZZZ would stand at 16 and is held to 15. After SITOR, U does not extend the name, so the
// search restarts with U at UNKNOWN, and S then finds USB. Once a hyphen or Backspace has been
// accepted in the list, the prefix no longer counts as the field's, so a U that fails is just
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeOpeningTest,
    ::testing::Values(
        OpeningCase{"FiveMatchingCharactersAreThePrefix", keys("SITOR"), {}, 11, 5, "SITOR-A"},
        OpeningCase{"TypingOnExtendsTheName", keys("SITOR"), keys("-B"), 12, 7, "SITOR-B"},
        OpeningCase{"SmallLettersExtendItToo", keys("sitor"), keys("-b"), 12, 7, "SITOR-B"},
        OpeningCase{"LaterModeOfTheSameBeginning", keys("PACTO"), keys("R-II"), 7, 9, "PACTOR-II"},
        OpeningCase{"OnlyTheCommonBeginningCounts", keys("SITOZ"), {}, 13, 1, "SSB VOICE"},
        OpeningCase{"TextBeforeEveryName", keys("AAAAA"), {}, 0, 1, "AM"},
        OpeningCase{"TextAfterEveryName", keys("ZZZZZ"), {}, 15, 0, "USB"},
        OpeningCase{"BackspaceTakesTheTypedTextBack", keys("RTTY-"),
                    keys("7", {kb::kBack, kb::kBack}), 8, 4, "RTTY"},
        OpeningCase{"DownOnAnEmptyFieldOpensAtTheTop", {kb::kDown}, {}, 0, 0, "AM"},
        OpeningCase{"DownOpensAtTheTextTypedSoFar", keys("sit", {kb::kDown}), {}, 11, 3, "SITOR-A"},
        OpeningCase{"AltDownDoesTheSame", keys("RTTY", {kb::kAltDown}), keys("-7"), 10, 6,
                    "RTTY-75"},
        OpeningCase{"ALetterThatLeadsNowhereFromTheFieldsTextSearchesAfresh", keys("SITOR"),
                    keys("USB"), 15, 3, "USB"},
        OpeningCase{"SoItDoesFromTheCommonBeginning", keys("SITOZ"), keys("U"), 14, 1, "UNKNOWN"},
        OpeningCase{"AfreshFindingNothingKeepsTheSeed", keys("SITOR"), keys("X"), 11, 5, "SITOR-A"},
        OpeningCase{"ALetterTypedInTheListKeepsThePrefix", keys("SITOR"), keys("-U"), 11, 6,
                    "SITOR-A"},
        OpeningCase{"AfterBackspaceTheListsOwnPrefixCounts", keys("SITOR"),
                    keys("", {kb::kBack, toolkit::keyCodeOfChar('U')}), 11, 4, "SITOR-A"}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

// The list adds an Esc to the input when it makes a choice, so the dialog is already closed when
// the look runs and `lists` stays empty. RTTY-7 is enough to focus RTTY-75, and the selection end
// of 7 is the length of the full name, not of what was typed.
TEST_F(ModeFieldTest, EnterCopiesTheWholeNameSelectedAndEndsTheDialog) {
  input.key(kb::kDown);
  input.type("RTTY-7");
  input.key(kb::kEnter);
  look();
  run();
  EXPECT_TRUE(lists.empty()) << "the dialog ended";
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(line->text, "RTTY-75");
  EXPECT_EQ(line->selStart, 0);
  EXPECT_EQ(line->selEnd, 7);
  EXPECT_EQ(line->curPos, 0);
  EXPECT_EQ(dialog->current(), line);
}

TEST_F(ModeFieldTest, ChoiceCopiesAll21Bytes) {
  // Given catalogue bytes after the name, the field's record should carry them.
  uint8_t* item = catalogue->itemAt(3);  // CW
  // Byte 0 holds the length, 2, and bytes 1 and 2 hold CW, so byte 5 lies outside the name. The
  // mark would be lost if the choice copied only the text.
  item[5] = 'Q';
  input.key(kb::kDown);
  input.type("C");
  input.key(kb::kEnter);
  run();
  std::array<uint8_t, kModeNameBytes> record{};
  line->getData(record);
  EXPECT_EQ(record[0], 2);
  EXPECT_EQ(record[1], 'C');
  EXPECT_EQ(record[5], 'Q');
}

// AAAAA sorts before AM, so the list opens with mode 0 on its top row, and the row clicked equals
// the mode's index: 13 - 11 = 2.
TEST_F(ModeFieldTest, DoubleClickChoosesTheModeUnderTheMouse) {
  input.type("AAAAA");
  // Row 2 of the list, which stands at 23,11 on the screen: ARQ-E3.
  input.click({25, 13});
  input.click({25, 13});
  look();
  run();
  EXPECT_TRUE(lists.empty());
  EXPECT_EQ(line->text, "ARQ-E3");
}

// The click moves the focus to mode 2 but does not choose it, so the field still holds the typed
// text after Esc.
TEST_F(ModeFieldTest, SingleClickOnlyFocuses) {
  input.type("AAAAA");
  input.click({25, 13});
  clock.advanceMs(1000);
  look();
  input.key(kb::kEsc);
  run();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].focused, 2);
  EXPECT_EQ(line->text, "AAAAA");
}

// Given the list open on its first modes, a notch should scroll it three lines and keep
// the focus and the search; the text cursor goes with the focused line, out of sight.
// The next key then finds on from the focused mode.
TEST_F(ModeFieldTest, TheWheelScrollsTheListAndKeepsTheFocusAndTheSearch) {
  input.type("AAAAA");
  look();
  input.wheel({25, 13}, -1);
  look();
  // Starts as true so that the check below fails if the step that reads the cursor never runs.
  bool cursorShown = true;
  input.then([&] {
    app.flushScreen();
    cursorShown = screen.cursor().visible;
  });
  // A notch the other way brings the top row back from 3 to 0, and the focused line into view with
  // its cursor column unchanged.
  input.wheel({25, 13}, 1);
  look();
  input.key(kb::kEsc);
  run();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[1].topItem, lists[0].topItem + 3);
  EXPECT_EQ(lists[1].focused, lists[0].focused);
  EXPECT_EQ(lists[1].searchPos, lists[0].searchPos);
  EXPECT_FALSE(cursorShown) << "the focused line is out of sight";
  EXPECT_EQ(lists[2].topItem, lists[0].topItem);
  EXPECT_EQ(lists[2].cursorX, lists[0].cursorX);
  EXPECT_EQ(line->text, "AAAAA");
}

// The dialogs borrow the catalogue and the line, so both are declared first and destroyed last.
// The line is in no dialog; it supplies only its empty text, which gives no search prefix.
TEST(ModeSelectDialogTest, SmallCatalogueShownAsItIs) {
  // Given fewer modes than rows, the dialog should show them without reading past the end.
  toolkit::HeadlessEnvironment env;
  toolkit::Application app{{env.screen, env.input, env.clock}};
  const auto catalogue = BuildModeCatalogue({"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"});
  ModeInputLine line({0, 0, 22, 1}, 20, catalogue.get());
  // Start 7 equals the number of modes and is held to 6. The top row is then 5, so two modes show
  // and the other four of the six rows have no mode.
  ModeSelectDialog past(catalogue.get(), &line, 7);
  EXPECT_EQ(past.list()->focused, 6);
  EXPECT_EQ(past.list()->topItem, 5);
  ModeSelectDialog first(catalogue.get(), &line, 0);
  EXPECT_EQ(first.list()->focused, 0);
  EXPECT_EQ(first.list()->topItem, 0);
  // Index 7 is the first one past the end and must give empty text, as the list asks for rows
  // beyond its last mode.
  EXPECT_EQ(first.list()->getText(7, 32), "");
}

}  // namespace
}  // namespace pr2250
