// SPDX-License-Identifier: GPL-3.0-or-later
// The mode field: capitals, when the list opens and where, and the catalogue check with
// its error box.
#include "modes/mode_input_line.h"

#include <gtest/gtest.h>

#include "modes/mode_commands.h"
#include "modes/mode_field_fixture.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

// `focused` and `top` are compared only when `opens` is true; the cases that open nothing carry
// zeros there.
struct TypingCase {
  const char* name;
  const char* loaded;  // the field's text before typing ("" for an empty field)
  std::vector<uint16_t> keys;
  bool opens;
  int focused;  // where the list opened
  int top;
  const char* field;  // the field's text when the list opened, or at the end
  friend void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }
};

// The keys in `before` come first and the text follows them: typed("X", {kb::kEnd}) gives End,
// then X.
std::vector<uint16_t> typed(const std::string& text, std::vector<uint16_t> before = {}) {
  for (char c : text) before.push_back(toolkit::keyCodeOfChar(static_cast<uint8_t>(c)));
  return before;
}

class ModeTypingTest : public ModeFieldTest, public ::testing::WithParamInterface<TypingCase> {};

// The whole key sequence is queued first and handled in run(). look() notes nothing unless a list
// is open at that point, so an empty `lists` proves that it stayed closed. The field is checked
// twice: as it stood under the open list and again after Esc.
TEST_P(ModeTypingTest, OpensTheListOnlyAfterFiveCharactersIntoAnArmedField) {
  const TypingCase& c = GetParam();
  if (*c.loaded != '\0') loadField(c.loaded);
  for (uint16_t k : c.keys) input.key(k);
  look();
  input.key(kb::kEsc);
  run();
  if (!c.opens) {
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(line->text, c.field);
    return;
  }
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].focused, c.focused);
  EXPECT_EQ(lists[0].topItem, c.top);
  EXPECT_EQ(lists[0].field, c.field);
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(line->text, c.field) << "Esc leaves the field as typed";
}

// Positions refer to the sorted kTestModes. "RTTY-" falls between RTTY (8) and RTTY-50 (9), so 9
// is focused with 8 on the row above it. "ZZZZZ" gives 16, one past the end, which the dialog
// clamps to 15. "AAAAA" and "A-B1C" sort before AM; at 0 there is no earlier mode to show, so the
// top is 0 as well. Of the loaded names, only the one cut to "R" is down to a single character
// when the next key arrives; "RT" and "RTTY" are too long to arm the line, though the cursor still
// reaches 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTypingTest,
    ::testing::Values(
        TypingCase{"TwoSmallLettersBecomeCapitals", "", typed("cw"), false, 0, 0, "CW"},
        TypingCase{"FourCharactersOpenNothing", "", typed("rtty"), false, 0, 0, "RTTY"},
        TypingCase{"FifthCharacterOpensAtFirstNameNotLess", "", typed("rtty-"), true, 9, 8,
                   "RTTY-"},
        TypingCase{"TextEqualToANameFocusesIt", "", typed("ARQ-E"), true, 1, 0, "ARQ-E"},
        TypingCase{"TextBeforeEveryNameFocusesTheFirst", "", typed("AAAAA"), true, 0, 0, "AAAAA"},
        TypingCase{"TextAfterEveryNameFocusesTheLast", "", typed("ZZZZZ"), true, 15, 14, "ZZZZZ"},
        TypingCase{"OnlyLettersChangeCase", "", typed("a-b1c"), true, 0, 0, "A-B1C"},
        TypingCase{"LoadedFourCharacterNamePlusOneOpensNothing", "RTTY", typed("X", {kb::kEnd}),
                   false, 0, 0, "RTTYX"},
        TypingCase{"LoadedNameCutToOneCharacterArmsTheField", "RTTY",
                   typed("TTY-", {kb::kEnd, kb::kBack, kb::kBack, kb::kBack}), true, 9, 8, "RTTY-"},
        TypingCase{"LoadedNameCutToTwoCharactersStaysUnarmed", "RTTY",
                   typed("TY-", {kb::kEnd, kb::kBack, kb::kBack}), false, 0, 0, "RTTY-"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(ModeFieldTest, AfterAChoiceTheNextCharacterReplacesTheNameAndArmsTheField) {
  // Given a chosen name, typing should replace it and open the list again at five.
  input.type("RTTY-");
  // Enter takes RTTY-50, the mode focused for "RTTY-", and leaves it selected in the field. The
  // 's' typed next replaces it all, 'i' then finds one character and arms the line, and 'r' is the
  // fifth.
  input.key(kb::kEnter);
  look();
  input.type("sitor");
  look();
  input.key(kb::kEsc);
  run();
  ASSERT_EQ(lists.size(), 1u) << "the list opened once more";
  // "SITOR" is a beginning of SITOR-A (11) and sorts just before it.
  EXPECT_EQ(lists[0].focused, 11);
  EXPECT_EQ(lists[0].field, "SITOR");
}

TEST_F(ModeFieldTest, AfterEscTypingGoesOnAtTheCursor) {
  // Given the list left with Esc, the next character should extend the text, not replace it.
  input.type("RTTY-");
  input.key(kb::kEsc);
  // The sixth character: curPos is past the limit again, but the line was disarmed when the list
  // opened, so the key only edits.
  input.type("5");
  run();
  EXPECT_EQ(line->text, "RTTY-5");
  EXPECT_EQ(line->curPos, 6);
}

// "ab" becomes "AB", Home and Del leave "B" with the cursor in front of it, and the capitalised
// 'c' goes in there.
TEST_F(ModeFieldTest, ArrowAndDeleteKeysStillEdit) {
  input.type("ab");
  input.key(kb::kHome);
  input.key(kb::kDel);
  input.type("c");
  run();
  EXPECT_EQ(line->text, "CB");
}

struct ValidityCase {
  const char* text;
  bool ok;
  // The quotes make the trailing blank of "CW " and the empty text visible in a failure message.
  friend void PrintTo(const ValidityCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ModeValidityTest : public ModeFieldTest,
                         public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(ModeValidityTest, OnlyAnExactCatalogueNamePasses) {
  const ValidityCase& c = GetParam();
  line->setText(c.text);
  // Moves the focus away first, so that the later check on dialog->current() shows valid() taking
  // it back.
  other->select();
  std::vector<std::string> box;
  // Queued before the call because valid() does not return until its modal box is closed: this
  // step copies the screen while the box is up, and the Enter after it closes the box. For a
  // listed mode no box runs the queue, and `box` stays empty.
  input.then([&] {
    app.flushScreen();
    for (int y = 0; y < screen.size().y; ++y) box.push_back(screen.rowText(y));
  });
  input.key(kb::kEnter);
  EXPECT_EQ(line->valid(cmValidateEntry), c.ok);
  if (c.ok) {
    EXPECT_TRUE(box.empty()) << "no box for a listed mode";
    EXPECT_EQ(line->text, c.text);
    return;
  }
  EXPECT_EQ(line->text, "");
  EXPECT_EQ(line->curPos, 0);
  EXPECT_EQ(dialog->current(), line) << "the field takes the focus";
  // The box's text column is 3 cells in from its frame; the three lines follow each other.
  int row = -1;
  size_t col = std::string::npos;
  for (size_t y = 0; y < box.size() && row < 0; ++y) {
    col = box[y].find("Transmission mode is not listed.");
    if (col != std::string::npos) row = static_cast<int>(y);
  }
  ASSERT_GE(row, 0) << "the first line, not centred";
  // The first line is 32 characters wide and sets the measure. This one has 28, so 2 blanks stand
  // on either side; UNKNOWN has 7, and the 25 left over split into 12 before and 13 after.
  EXPECT_EQ(box[static_cast<size_t>(row) + 1].substr(col, 32), "  Find a listed mode or select  ");
  EXPECT_EQ(box[static_cast<size_t>(row) + 2].substr(col, 32), "            UNKNOWN             ");
  // The title is in the frame, two rows above the first line of text.
  EXPECT_NE(box[static_cast<size_t>(row) - 2].find("Error"), std::string::npos);
}

// setText does not pass through the capitalising of typed keys, so "cw" reaches the check in small
// letters and fails. A trailing blank counts as part of the name, and a mere beginning such as
// "RTTY-5" is not enough.
INSTANTIATE_TEST_SUITE_P(Cases, ModeValidityTest,
                         ::testing::Values(ValidityCase{"CW", true},
                                           ValidityCase{"SSB VOICE", true},
                                           ValidityCase{"cw", false}, ValidityCase{"CW ", false},
                                           ValidityCase{"", false}, ValidityCase{"RTTY-5", false}),
                         [](const ::testing::TestParamInfo<ValidityCase>& info) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters become '_'. The index keeps names distinct: "CW " gives
                           // Text_CW__3 and the empty text Text__4.
                           std::string n;
                           for (const char* p = info.param.text; *p != '\0'; ++p) {
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return "Text_" + n + "_" + std::to_string(info.index);
                         });

// Only cmValidateEntry consults the catalogue, so an unlisted name survives cmOK unchanged.
TEST_F(ModeFieldTest, OtherCommandsAreNotChecked) {
  line->setText("nothing");
  EXPECT_TRUE(line->valid(toolkit::cmOK));
  EXPECT_EQ(line->text, "nothing");
}

}  // namespace
}  // namespace pr2250
