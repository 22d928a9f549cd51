// SPDX-License-Identifier: GPL-3.0-or-later
// List viewers and list boxes: focus keys, columns, mouse, the wheel, selection
// broadcasts, the scroll bar kept in step, cut lines and the text cursor.
#include "platform/toolkit/list_viewer.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Checks list boxes by feeding keys and clicks to a dialog and comparing focus, top item, screen
// text and recorded broadcasts. The fixture links a list of 20 items to a scroll bar and selects
// the list, so that keys reach it. Input is only queued until run() handles it, whereas direct
// calls on the list or the bar take effect at once.
std::string itemText(int i) { return "item " + std::to_string(i) + " with a long tail"; }

class ListViewerTest : public testing::ControlTest {
 protected:
  ListViewerTest() {
    bar = dialog->insert(std::make_unique<ScrollBar>(Rect{1, 1, 1, 1}));
    // The bounds give 12 columns and 5 rows, the numbers behind the expected positions below.
    list = dialog->insert(std::make_unique<ListBox>(Rect{2, 3, 14, 8}, 1, bar));
    list->newList(20, itemText);
    list->select();
  }
  ScrollBar* bar;
  ListBox* list;
};

TEST_F(ListViewerTest, KeysMoveTheFocusAndScroll) {
  struct Case {
    int focused, top;
    uint16_t key;
    int wantFocused, wantTop;
  };
  // Down from item 4 with top 0 leaves the 5 rows, so the top becomes 5 - 5 + 1 = 1. Ctrl+PgDn
  // goes to item 19 with top 19 - 5 + 1 = 15.
  const Case cases[] = {
      {0, 0, kb::kDown, 1, 0},   {4, 0, kb::kDown, 5, 1},       {0, 0, kb::kUp, 0, 0},
      {5, 3, kb::kUp, 4, 3},     {3, 3, kb::kUp, 2, 2},         {0, 0, kb::kPgDn, 5, 1},
      {12, 10, kb::kPgUp, 7, 7}, {2, 0, kb::kPgUp, 0, 0},       {7, 5, kb::kHome, 5, 5},
      {6, 5, kb::kEnd, 9, 5},    {3, 0, kb::kCtrlPgDn, 19, 15}, {17, 15, kb::kCtrlPgUp, 0, 0},
  };
  for (const Case& c : cases) {
    // The top is set first; each starting focus lies within 5 rows of it, so focusItem does not
    // scroll.
    list->topItem = c.top;
    list->focusItem(c.focused);
    env.input.key(c.key);
    run();
    EXPECT_EQ(list->focused, c.wantFocused) << c.focused << " key " << std::hex << c.key;
    EXPECT_EQ(list->topItem, c.wantTop) << c.focused << " key " << std::hex << c.key;
    EXPECT_EQ(bar->value(), c.wantFocused);
  }
}

TEST_F(ListViewerTest, FocusMovesAreBroadcastThroughTheScrollBar) {
  // Drops what the fixture's own set-up recorded, so that only the two keys count.
  dialog->broadcasts.clear();
  env.input.key(kb::kDown);
  env.input.key(kb::kDown);
  run();
  ASSERT_EQ(dialog->broadcastCount(cmScrollBarChanged), 2);
  EXPECT_EQ(dialog->broadcasts.front().info, bar);
  // The scroll bar moved by itself moves the focus.
  bar->setValue(9);
  EXPECT_EQ(list->focused, 9);
}

// Given a list of 20 items five lines high, each notch should move the view three lines
// within the range and leave the focus and the scroll bar, so nothing is announced; the
// next key brings the focused item back into sight.
TEST_F(ListViewerTest, TheWheelScrollsTheViewAndLeavesTheFocus) {
  const struct {
    int top;
    int notch;
    int wantTop;
  } cases[] = {
      {0, -1, 3}, {3, -1, 6}, {14, -1, 15}, {15, -1, 15}, {6, 1, 3}, {2, 1, 0}, {0, 1, 0},
  };
  for (const auto& c : cases) {
    list->topItem = c.top;
    list->focusItem(c.top + 1);
    dialog->broadcasts.clear();
    env.input.wheel(at(list, 3, 2), static_cast<int8_t>(c.notch));
    run();
    EXPECT_EQ(list->topItem, c.wantTop) << c.top << " " << c.notch;
    EXPECT_EQ(list->focused, c.top + 1) << c.top << " " << c.notch;
    EXPECT_EQ(bar->value(), c.top + 1);
    EXPECT_EQ(dialog->broadcasts.size(), 0u) << c.top << " " << c.notch;
    EXPECT_EQ(textOf(list, 0, 0, 9), " " + itemText(c.wantTop).substr(0, 8));
  }
  list->topItem = 0;
  list->focusItem(1);
  env.input.wheel(at(list, 3, 2), -1);
  env.input.wheel(at(list, 3, 2), -1);
  env.input.key(kb::kDown);
  run();
  EXPECT_EQ(list->focused, 2);
  EXPECT_EQ(list->topItem, 2);
}

// Given the focus on a list that is not under the pointer, a notch should scroll the list
// under it without giving it the focus.
TEST_F(ListViewerTest, TheWheelScrollsTheListUnderThePointerWithoutFocusingIt) {
  auto* other = dialog->insert(std::make_unique<ListBox>(Rect{20, 3, 40, 6}, 1, nullptr));
  other->newList(10, itemText);
  list->select();
  env.input.wheel(at(other, 2, 1), -1);
  run();
  EXPECT_EQ(other->topItem, 3);
  EXPECT_EQ(other->focused, 0);
  EXPECT_TRUE(list->getState(sfFocused));
  EXPECT_EQ(list->topItem, 0);
}

// Given a list with a scroll bar beside it, a notch over the bar should scroll the list
// as over the list itself, and leave the bar's value, which follows the focus.
TEST_F(ListViewerTest, AWheelNotchOverTheScrollBarScrollsTheList) {
  auto* shownBar = dialog->insert(std::make_unique<ScrollBar>(Rect{40, 3, 41, 8}));
  auto* other = dialog->insert(std::make_unique<ListBox>(Rect{20, 3, 40, 8}, 1, shownBar));
  other->newList(20, itemText);
  env.input.wheel(at(shownBar, 0, 2), -1);
  env.input.wheel(at(shownBar, 0, 2), -1);
  env.input.wheel(at(bar, 0, 0), -1);  // the hidden bar of the first list
  run();
  EXPECT_EQ(other->topItem, 6);
  EXPECT_EQ(other->focused, 0);
  EXPECT_EQ(shownBar->value(), 0);
  EXPECT_EQ(list->topItem, 0);
}

TEST_F(ListViewerTest, LinesAreCutAtTheWidthAndTheFocusedOneIsHighlighted) {
  run();
  // Column 0 is blank and 11 characters of text fit behind it; the last two cells read lie outside
  // the list.
  EXPECT_EQ(textOf(list, 0, 0, 14), " item 0 with  ") << "nothing beyond the list";
  EXPECT_EQ(attrOf(list, 1, 0), 0x2F);
  EXPECT_EQ(attrOf(list, 1, 1), 0x30);
  EXPECT_FALSE(env.screen.cursor().visible) << "the cursor is hidden by default";
  list->showCursor();
  run();
  EXPECT_TRUE(env.screen.cursor().visible);
  EXPECT_EQ(env.screen.cursor().position, at(list, 1, 0));
}

TEST_F(ListViewerTest, ClickFocusesDoubleClickAndSpaceSelect) {
  env.input.click(at(list, 3, 2));
  run();
  EXPECT_EQ(list->focused, 2);
  EXPECT_EQ(dialog->broadcastCount(cmListItemSelected), 0);
  // A second click on the same cell is expected to count as a double click.
  env.input.click(at(list, 3, 2));
  run();
  EXPECT_EQ(dialog->broadcastCount(cmListItemSelected), 1);
  env.input.key(kb::kSpace);
  run();
  EXPECT_EQ(dialog->broadcastCount(cmListItemSelected), 2);
  EXPECT_EQ(dialog->broadcasts.back().info, list);
  EXPECT_EQ(list->focused, 2);
  // An empty list selects nothing.
  list->newList(0, itemText);
  env.input.key(kb::kSpace);
  run();
  EXPECT_EQ(dialog->broadcastCount(cmListItemSelected), 2);
  EXPECT_EQ(textOf(list, 0, 0, 8), " <empty>");
}

TEST_F(ListViewerTest, SeveralColumns) {
  // 20 cells in 2 columns make colWidth() 11, so the divider stands in cell 10 and the second text
  // begins in cell 12.
  auto* wide = dialog->insert(std::make_unique<ListBox>(Rect{20, 3, 40, 6}, 2, nullptr));
  wide->newList(7, [](int i) { return "n" + std::to_string(i); });
  wide->select();
  run();
  EXPECT_EQ(textOf(wide, 0, 0, 20), " n0       \xB3 n3      ");
  EXPECT_EQ(textOf(wide, 0, 2, 20), " n2       \xB3 n5      ");
  env.input.key(kb::kRight);
  run();
  EXPECT_EQ(wide->focused, 3);
  // 13 / 11 is column 1, and with 3 rows its first item is 3.
  env.input.click(at(wide, 13, 0));
  run();
  EXPECT_EQ(wide->focused, 3);
  // 3 + 6 is clamped to item 6, the last; scrolling by a whole column then gives top 3.
  env.input.key(kb::kPgDn);
  run();
  EXPECT_EQ(wide->focused, 6);
  EXPECT_EQ(wide->topItem, 3);
}

}  // namespace
}  // namespace toolkit
