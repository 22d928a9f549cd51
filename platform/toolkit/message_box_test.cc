// SPDX-License-Identifier: GPL-3.0-or-later
// The message box: titles, size and centring, line breaks and centred lines,
// the returned commands, and the idle callback during its run.
#include "platform/toolkit/message_box.h"

#include <functional>

#include "platform/system/scoped_language.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Runs boxes on scripted keys and checks what they return and how they look on the screen. show()
// hangs a one-time callback on the application's idle hook, which fires while the box is up: it
// copies the screen into shown, then queues the keys that end the modal run. boxRows() cuts the
// box out of the latest capture, so it means something only after show(). The last test works the
// other way round: it queues its keys beforehand and looks at the screen from inside a modal
// dialog.
class MessageBoxTest : public testing::ControlTest {
 protected:
  // Runs a box and captures the screen while it is shown.
  uint16_t show(std::string_view text, uint16_t options, std::vector<uint16_t> keys) {
    // The order matters: the flush brings the box onto the screen before its rows are read, and
    // the keys are queued last, so the box cannot close before it is captured. The hook then
    // clears itself, or later idle calls would queue the keys again.
    app.onIdle = [this, keys] {
      app.flushScreen();
      shown.clear();
      for (int y = 0; y < env.screen.size().y; ++y) shown.push_back(env.screen.rowText(y));
      for (uint16_t k : keys) env.input.key(k);
      app.onIdle = nullptr;
    };
    return messageBox(app, text, options);
  }
  // The rows of the box: from its top frame row to its bottom one.
  std::vector<std::string> boxRows() const {
    // Whole screen rows are kept, so a column found in one is a screen column. The result is empty
    // when no top left corner 0xC9 was captured; the bottom right corner 0xBC ends it.
    std::vector<std::string> rows;
    for (const std::string& r : shown) {
      if (r.find('\xC9') != std::string::npos || !rows.empty()) rows.push_back(r);
      if (r.find('\xBC') != std::string::npos) break;
    }
    return rows;
  }
  std::vector<std::string> shown;
};

TEST_F(MessageBoxTest, ReturnsTheCommandOfTheChosenButton) {
  struct Case {
    uint16_t options;
    std::vector<uint16_t> keys;
    uint16_t result;
  };
  // Focus starts on the first button, so one Tab from Yes reaches No and two reach Cancel. In the
  // last case neither y nor o is a hot letter of the OK box: both are ignored and Esc decides.
  const Case cases[] = {
      {mfError | mfOKButton, {kb::kEnter}, cmOK},
      {mfError | mfOKButton, {kb::kEsc}, cmCancel},
      {mfInformation | mfYesButton | mfNoButton, {kb::kEnter}, cmYes},
      {mfInformation | mfYesButton | mfNoButton, {altCode('N')}, cmNo},
      {mfInformation | mfYesButton | mfNoButton, {kb::kTab, kb::kSpace}, cmNo},
      {mfInformation | mfYesButton | mfNoButton, {kb::kEsc}, cmCancel},
      {mfConfirmation | mfYesNoCancel, {kb::kTab, kb::kTab, kb::kEnter}, cmCancel},
      {mfWarning | mfOKCancel, {altCode('K')}, cmOK},
      // The hot letter alone, either case.
      {mfInformation | mfYesButton | mfNoButton, {keyCodeOfChar('y')}, cmYes},
      {mfInformation | mfYesButton | mfNoButton, {keyCodeOfChar('n')}, cmNo},
      {mfInformation | mfYesButton | mfNoButton, {keyCodeOfChar('N')}, cmNo},
      {mfError | mfOKButton, {keyCodeOfChar('k')}, cmOK},
      {mfError | mfOKButton, {keyCodeOfChar('y'), keyCodeOfChar('o'), kb::kEsc}, cmCancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show("Text", c.options, c.keys), c.result) << std::hex << c.options;
  }
  // Thirteen boxes ran and each got its keys from an idle call, so 8 is a loose lower bound.
  EXPECT_GE(app.idleCalls, 8) << "the idle callback runs during the box";
}

TEST_F(MessageBoxTest, ButtonsSpeakTheOperatorsLanguageWithTheirOwnHotLetters) {
  const platform::ScopedLanguage dutch("nl_NL.UTF-8");
  ASSERT_TRUE(dutch.installed()) << "nl_NL.UTF-8 is missing: run scripts/setup";
  struct Case {
    uint16_t options;
    std::vector<uint16_t> keys;
    uint16_t result;
  };
  // The letters follow the translated titles: j presses Yes while y does nothing and leaves the
  // box to Esc, a presses Cancel, and OK answers to o, which the English box ignores.
  const Case cases[] = {
      {mfInformation | mfYesButton | mfNoButton, {keyCodeOfChar('j')}, cmYes},
      {mfInformation | mfYesButton | mfNoButton, {keyCodeOfChar('y'), kb::kEsc}, cmCancel},
      {mfInformation | mfYesButton | mfNoButton, {keyCodeOfChar('n')}, cmNo},
      {mfConfirmation | mfYesNoCancel, {keyCodeOfChar('a')}, cmCancel},
      {mfError | mfOKButton, {keyCodeOfChar('o')}, cmOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show("Tekst", c.options, c.keys), c.result) << std::hex << c.options;
  }
  show("Tekst", mfConfirmation | mfYesNoCancel, {kb::kEsc});
  // Joined with line feeds, so that a title cannot be matched across two rows.
  std::string rows;
  for (const std::string& row : boxRows()) rows += row + "\n";
  for (const char* title : {" Ja ", " Nee ", " Annuleren "})
    EXPECT_NE(rows.find(title), std::string::npos) << title << "\n" << rows;
}

TEST_F(MessageBoxTest, InOtherDialogsPlainLettersGoToTheFocusedControl) {
  auto* line = dialog->insert(std::make_unique<InputLine>(Rect{3, 2, 20, 3}, 10));
  dialog->insert(std::make_unique<Button>(Rect{3, 8, 13, 10}, "~Y~es", cmYes, bfNormal));
  // Puts the focus in the input line, so that the y has a control to go to other than the Yes
  // button.
  line->select();
  env.input.key(keyCodeOfChar('y'));
  run();
  EXPECT_EQ(line->text, "y");
  EXPECT_TRUE(dialog->commands.empty());
}

TEST_F(MessageBoxTest, TitlesOfTheKinds) {
  const std::pair<uint16_t, std::string> kinds[] = {{mfError, " Error "},
                                                    {mfWarning, " Warning "},
                                                    {mfInformation, " Information "},
                                                    {mfConfirmation, " Confirm "}};
  for (const auto& [kind, title] : kinds) {
    show("x", kind | mfOKButton, {kb::kEsc});
    // Stops here when no box was captured, as front() of an empty vector is undefined.
    ASSERT_FALSE(boxRows().empty());
    EXPECT_NE(boxRows().front().find(title), std::string::npos) << title;
  }
}

TEST_F(MessageBoxTest, IsSizedToItsTextCentredWithBreaksAndCentredLines) {
  // The literals are split after \x03 because a hex escape takes in every hex digit that follows:
  // "\x03Find" would begin with the single character \x3F.
  const std::string text =
      "Transmission mode is not listed.\r\x03"
      "Find a listed mode or select\r\x03"
      "UNKNOWN";
  show(text, mfError | mfOKButton, {kb::kEnter});
  const std::vector<std::string> rows = boxRows();
  // Three text lines: frame, blank, three lines, blank, button and its shadow, frame.
  ASSERT_EQ(rows.size(), 9u);
  const size_t left = rows[0].find('\xC9');
  const size_t right = rows[0].find('\xBB');
  EXPECT_EQ(right - left + 1, 38u) << "32 characters of text and three columns each side";
  EXPECT_EQ(left, (80 - 38) / 2) << "centred on the 80-column desktop";
  int top = 0;
  // Finds the screen row of the box by comparing with its top frame row, since boxRows() drops the
  // row numbers.
  for (int y = 0; y < static_cast<int>(shown.size()); ++y) {
    if (shown[static_cast<size_t>(y)] == rows[0]) top = y;
  }
  // (23 - 9) / 2 is 7 rows down the desktop, and the menu bar above adds one: screen row 8.
  EXPECT_EQ(top, 1 + (23 - 9) / 2) << "centred below the menu bar";
  EXPECT_EQ(rows[2].substr(left + 3, 32), "Transmission mode is not listed.");
  // 28 characters in 32 cells leave 2 on each side. UNKNOWN leaves 25, split into 12 before and 13
  // after, as the odd cell goes to the right.
  EXPECT_EQ(rows[3].substr(left + 3, 32), "  Find a listed mode or select  ");
  EXPECT_EQ(rows[4].substr(left + 3, 32), "            UNKNOWN             ");
  EXPECT_NE(rows[6].find("OK"), std::string::npos);
}

TEST_F(MessageBoxTest, LongTextIsWrappedAndWithoutApplicationTheBoxCancels) {
  // The text has 70 characters. Its first 55 fill one line, and the next word would make that 63,
  // so two text lines are expected and the box is one row lower than the one with three.
  const std::string text =
      "\x03No frequencies complying with the selected transmission mode(s) found.";
  show(text, mfInformation | mfOKButton, {kb::kEnter});
  const std::vector<std::string> rows = boxRows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_NE(rows[2].find("No frequencies complying with the selected transmission"),
            std::string::npos);
  EXPECT_NE(rows[3].find("mode(s) found."), std::string::npos);
  // A view without an owner leads to no application, so the call returns at once and needs no
  // keys.
  View alone({0, 0, 1, 1});
  EXPECT_EQ(messageBox(alone, "x", mfOKButton), cmCancel);
}

// A modal dialog that refuses its first OK with an error box, as the presets do
// with a value out of range; F2 takes a look at the screen.
class RefusingDialog : public Dialog {
 public:
  using Dialog::Dialog;
  // Only the first cmOK is refused; later ones and all other commands get the usual answer.
  // Returning false keeps the dialog open after the error box has closed, which is the state the
  // test looks at.
  bool valid(uint16_t command) override {
    if (command != cmOK || refused_) return Dialog::valid(command);
    refused_ = true;
    messageBox(*this, "\x03Out of range", mfError | mfOKButton);
    return false;
  }
  // The dialog handles the event first, so F2 gets here only if nothing in it has cleared the
  // event. look must be set by then, as calling an empty std::function throws.
  void handleEvent(Event& event) override {
    Dialog::handleEvent(event);
    if (event.what == evKeyDown && event.keyDown.keyCode == kb::functionKey(2)) {
      look();
      clearEvent(event);
    }
  }
  std::function<void()> look;

 private:
  bool refused_ = false;
};

// Given a modal dialog over two windows, an error box raised from its OK should
// leave everything, once closed, as it was before the box: the dialog active
// with its double frame and its cursor in the focused input line, the windows
// behind passive; and when the dialog ends, the window that was current is again.
TEST_F(MessageBoxTest, ModalDialogIsActiveAgainWithItsCursorAfterTheBox) {
  auto* other = app.desktop()->insert(std::make_unique<Window>(Rect{40, 0, 80, 20}, "Other"));
  // Makes dialog the current window rather than other; the final checks expect the selection to
  // return to it.
  dialog->select();
  auto modal = std::make_unique<RefusingDialog>(Rect{10, 3, 50, 15}, "Modal");
  modal->insert(std::make_unique<InputLine>(Rect{3, 2, 20, 3}, 10));
  modal->insert(std::make_unique<Button>(Rect{3, 8, 13, 10}, "~O~K", cmOK, bfDefault));
  modal->selectNext(false);
  struct Look {
    uint8_t modalCorner;
    uint8_t currentCorner;
    uint8_t otherCorner;
    CursorState cursor;
  };
  std::vector<Look> looks;
  modal->look = [&] {
    app.flushScreen();
    // Screen rows are desktop rows plus one for the menu bar, so the modal corner at (10, 3) is
    // read at (10, 4). The right edge 80 of other is exclusive, which puts its corner in column
    // 79.
    looks.push_back({env.screen.charAt(10, 4), env.screen.charAt(0, 1), env.screen.charAt(79, 1),
                     env.screen.cursor()});
  };
  // F2 takes the first look, Enter presses the default OK and raises the error box, the second
  // Enter closes that box, F2 looks again and Esc ends the dialog.
  for (const uint16_t key :
       {kb::functionKey(2), kb::kEnter, kb::kEnter, kb::functionKey(2), kb::kEsc})
    env.input.key(key);
  EXPECT_EQ(app.desktop()->execView(modal), cmCancel);
  ASSERT_EQ(looks.size(), 2u) << "the box took the first Enter, and F2 came after it";
  for (const Look& look : looks) {
    EXPECT_EQ(look.modalCorner, 0xC9) << "the double frame of the active window";
    // Single-line corners, top left and top right: both windows behind are passive.
    EXPECT_EQ(look.currentCorner, 0xDA);
    EXPECT_EQ(look.otherCorner, 0xBF);
  }
  EXPECT_TRUE(looks[0].cursor.visible);
  EXPECT_EQ(looks[1].cursor, looks[0].cursor) << "the cursor went elsewhere";
  EXPECT_EQ(app.desktop()->current(), dialog) << "the window behind has its selection back";
  EXPECT_TRUE(dialog->getState(sfSelected | sfFocused));
  EXPECT_FALSE(other->getState(sfSelected));
}

}  // namespace
}  // namespace toolkit
