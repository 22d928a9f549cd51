// SPDX-License-Identifier: GPL-3.0-or-later
// Labels: hot letter and click focus the linked control, the highlight follows it.
#include "platform/toolkit/label.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Drives labels with simulated keys and clicks in a dialog and checks the focus and the screen
// attributes. The tests share the fixture's two input lines and two labels; they queue input or
// change a control, then call run() before they look at the result.
class LabelTest : public testing::ControlTest {
 protected:
  LabelTest() {
    // Both input lines go in before the labels, whose constructors take the pointers.
    first = dialog->insert(std::make_unique<InputLine>(Rect{20, 2, 30, 3}, 8));
    second = dialog->insert(std::make_unique<InputLine>(Rect{20, 4, 30, 5}, 8));
    hotLabel = dialog->insert(std::make_unique<Label>(Rect{2, 4, 18, 5}, "~S~econd", second));
    plainLabel = dialog->insert(std::make_unique<Label>(Rect{2, 2, 18, 3}, "First", first));
    dialog->selectNext(false);
  }
  InputLine* first;
  InputLine* second;
  Label* hotLabel;
  Label* plainLabel;
};

TEST_F(LabelTest, AltLetterAndClickFocusTheLinkedControl) {
  ASSERT_TRUE(first->focused());
  env.input.key(altCode('S'));
  run();
  EXPECT_TRUE(second->focused());
  env.input.click(at(plainLabel, 3, 0));
  run();
  EXPECT_TRUE(first->focused()) << "a label without hot letter links too";
}

TEST_F(LabelTest, IsHighlightedWhileItsControlHasTheFocus) {
  run();
  // The text starts in column 1, and the tildes are not drawn.
  EXPECT_EQ(textOf(hotLabel, 0, 0, 8), " Second ");
  EXPECT_EQ(attrOf(hotLabel, 1, 0), 0x7E) << "hot letter";
  EXPECT_EQ(attrOf(hotLabel, 2, 0), 0x70) << "normal";
  EXPECT_EQ(attrOf(plainLabel, 2, 0), 0x7F) << "its control is focused";
  second->select();
  run();
  EXPECT_EQ(attrOf(hotLabel, 2, 0), 0x7F);
  EXPECT_EQ(attrOf(plainLabel, 2, 0), 0x70);
}

TEST_F(LabelTest, LeavesTheHotLetterToOthersWhenItsControlCannotTakeTheFocus) {
  // A hidden link makes focusLink return false, so the key leaves the focus on the first line.
  second->hide();
  env.input.key(altCode('S'));
  run();
  EXPECT_TRUE(first->focused());
  EXPECT_FALSE(second->getState(sfSelected));
}

}  // namespace
}  // namespace toolkit
