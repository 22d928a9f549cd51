// SPDX-License-Identifier: GPL-3.0-or-later
// Buttons: keys, mouse, hot letters and the default button across a dialog.
#include "platform/toolkit/button.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Puts an input line, two normal buttons and a default button into one dialog and checks which
// commands reach it. The tests script keys or mouse events, call run(), and compare the dialog's
// list of received commands; the numbers differ so that the list tells which button was pressed.
// Drawing is checked by reading characters and colours at positions within a button.
constexpr uint16_t cmFirst = 1001;
constexpr uint16_t cmSecond = 1002;
constexpr uint16_t cmDefaultOne = 1003;

// Given a line, two normal buttons and a default one, as the dialogs of the system have.
class ButtonTest : public testing::ControlTest {
 protected:
  ButtonTest() {
    line = dialog->insert(std::make_unique<InputLine>(Rect{2, 2, 20, 3}, 10));
    first =
        dialog->insert(std::make_unique<Button>(Rect{2, 5, 14, 7}, "~F~irst", cmFirst, bfNormal));
    second = dialog->insert(
        std::make_unique<Button>(Rect{16, 5, 28, 7}, "Se~c~ond", cmSecond, bfNormal));
    byDefault = dialog->insert(
        std::make_unique<Button>(Rect{30, 5, 42, 7}, "~D~efault", cmDefaultOne, bfDefault));
    // Leaves the focus on the input line, so that no normal button holds the default role when a
    // test starts.
    dialog->selectNext(false);
  }
  InputLine* line;
  Button* first;
  Button* second;
  Button* byDefault;
};

TEST_F(ButtonTest, KeysThatPressAButton) {
  struct Case {
    Button* focus;
    uint16_t key;
    uint16_t command;  // 0: nothing
  };
  // Space and Enter act on the focused button, while an Alt letter reaches a button without the
  // focus. The plain letter c does nothing, even though a button has it as its hot letter.
  const Case cases[] = {
      {first, kb::kSpace, cmFirst},    {first, kb::kEnter, cmFirst},
      {second, altCode('F'), cmFirst}, {first, altCode('C'), cmSecond},
      {first, keyCodeOfChar('c'), 0},  {byDefault, kb::kSpace, cmDefaultOne},
  };
  for (const Case& c : cases) {
    c.focus->select();
    // Cleared after select(), so each case sees only what its own key sends.
    dialog->commands.clear();
    env.input.key(c.key);
    run();
    const std::vector<uint16_t> want =
        c.command == 0 ? std::vector<uint16_t>{} : std::vector{c.command};
    EXPECT_EQ(dialog->commands, want) << std::hex << c.key;
  }
}

TEST_F(ButtonTest, EnterPressesTheDefaultButtonUnlessANormalButtonHasTheFocus) {
  ASSERT_TRUE(line->focused());
  env.input.key(kb::kEnter);
  run();
  EXPECT_EQ(dialog->commands, std::vector<uint16_t>{cmDefaultOne});
  // A focused normal button takes the default role while it is focused.
  second->select();
  EXPECT_TRUE(second->amDefault());
  EXPECT_FALSE(byDefault->amDefault());
  // Brings the screen up to date, because the colours are read from the screen and not from the
  // button.
  run();
  EXPECT_EQ(attrOf(byDefault, 1, 0), 0x20) << "drawn as a normal button";
  line->select();
  EXPECT_FALSE(second->amDefault());
  EXPECT_TRUE(byDefault->amDefault());
  run();
  EXPECT_EQ(attrOf(byDefault, 1, 0), 0x2B) << "the default button is marked";
  EXPECT_EQ(attrOf(first, 1, 0), 0x20);
}

TEST_F(ButtonTest, DrawsTitleCentredWithItsShadow) {
  run();
  EXPECT_EQ(textOf(first, 0, 0, 12), "   First   \xDC");
  // The button is two rows high, so row 1 is only the bottom shadow; it leaves two cells blank at
  // the left.
  EXPECT_EQ(textOf(first, 0, 1, 12), "  \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
  EXPECT_EQ(attrOf(first, 3, 0), 0x2E) << "hot letter";
  EXPECT_EQ(attrOf(first, 0, 0), 0x70) << "left of the face";
  EXPECT_EQ(attrOf(first, 11, 0), 0x70) << "shadow";
}

TEST_F(ButtonTest, AClickFiresOnlyWhenReleasedOnTheButtonAndShowsThePress) {
  std::string pressedRow;
  // The hook runs while the button waits in its mouse loop with no input left. It draws the
  // screen, keeps the pressed look and only then supplies the release that ends the loop.
  app.onIdle = [&] {
    app.flushScreen();
    pressedRow = textOf(first, 0, 0, 12);
    env.input.release(at(first, 4, 0));
    app.onIdle = nullptr;
  };
  env.input.press(at(first, 4, 0));
  run();
  EXPECT_EQ(pressedRow, "    First   ") << "the face moved right, no shadow";
  EXPECT_EQ(dialog->commands, std::vector<uint16_t>{cmFirst});
  EXPECT_TRUE(first->focused());
  dialog->commands.clear();
  env.input.press(at(first, 4, 0));
  // Row 3 is below the two-row button, so the press is dropped when the mouse is released there.
  env.input.move(at(first, 4, 3));
  env.input.release(at(first, 4, 3));
  run();
  EXPECT_TRUE(dialog->commands.empty());
  // Column 11 is the last of the 12 and holds the side shadow.
  env.input.click(at(first, 11, 0));
  run();
  EXPECT_TRUE(dialog->commands.empty()) << "the shadow is no part of the button";
}

// Tries the three ways in, Enter by way of the default role, the Alt letter and a click, and none
// may send a command.
TEST_F(ButtonTest, ADisabledButtonIsNotPressed) {
  byDefault->enable(false);
  env.input.key(kb::kEnter);
  env.input.key(altCode('D'));
  env.input.click(at(byDefault, 4, 0));
  run();
  EXPECT_TRUE(dialog->commands.empty());
  EXPECT_EQ(attrOf(byDefault, 4, 0), 0x78);
}

TEST_F(ButtonTest, InAModalDialogEnterAndHotLettersEndTheRun) {
  struct Case {
    uint16_t key;
    uint16_t result;
  };
  // Enter gives cmCancel because the focus is on the input line and Cancel is the default button
  // here.
  const Case cases[] = {{kb::kEnter, cmCancel}, {altCode('O'), cmOK}, {kb::kEsc, cmCancel}};
  for (const Case& c : cases) {
    // A new dialog for each case, so no focus or state is carried over from the run before.
    auto modal = std::make_unique<Dialog>(Rect{20, 5, 55, 15}, "Modal");
    modal->insert(std::make_unique<InputLine>(Rect{2, 2, 10, 3}, 4));
    modal->insert(std::make_unique<Button>(Rect{2, 5, 12, 7}, "~O~k", cmOK, bfNormal));
    modal->insert(std::make_unique<Button>(Rect{14, 5, 24, 7}, "~C~ancel", cmCancel, bfDefault));
    modal->selectNext(false);
    env.input.key(c.key);
    EXPECT_EQ(app.desktop()->execView(modal), c.result);
  }
}

}  // namespace
}  // namespace toolkit
