// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll bars: value keeping, the change broadcast, zero size, drawing, clicks.
#include "platform/toolkit/scroll_bar.h"

#include "platform/toolkit/control_test_support.h"

namespace toolkit {
namespace {

// Checks the scroll bar through a dialog that counts broadcasts and through scripted clicks. Each
// test builds one bar and lets its value carry over from step to step, so the order of the steps
// matters.
class ScrollBarTest : public testing::ControlTest {};

TEST_F(ScrollBarTest, AZeroSizeBarHoldsItsValueAndBroadcastsEveryChange) {
  auto* bar = dialog->insert(std::make_unique<ScrollBar>(Rect{1, 1, 1, 1}));
  bar->setParams(0, 0, 9, 5, 1);
  // The range went from 0..0 to 0..9 but the value stayed 0, so nothing was broadcast.
  EXPECT_EQ(dialog->broadcastCount(cmScrollBarChanged), 0);
  struct Case {
    int set;
    int value;
    int broadcasts;  // in all, so far
  };
  // The repeated 4 adds no broadcast; 20 is clamped to 9 and -3 to 0, and each of those adds one.
  const Case cases[] = {{4, 4, 1}, {4, 4, 1}, {20, 9, 2}, {-3, 0, 3}};
  for (const Case& c : cases) {
    bar->setValue(c.set);
    EXPECT_EQ(bar->value(), c.value);
    EXPECT_EQ(dialog->broadcastCount(cmScrollBarChanged), c.broadcasts);
  }
  EXPECT_EQ(dialog->broadcasts.back().info, bar);
  bar->setRange(5, 2);
  EXPECT_EQ(bar->value(), 5) << "max below min becomes min";
  run();
  EXPECT_EQ(textOf(dialog, 1, 1, 3), "   ") << "nothing of it shows";
}

TEST_F(ScrollBarTest, AVerticalBarDrawsArrowsAndThumbAndStepsByClicks) {
  auto* bar = dialog->insert(std::make_unique<ScrollBar>(Rect{40, 1, 41, 7}));
  bar->setParams(0, 0, 10, 4, 1);
  run();
  // Six rows: value 0 puts the thumb in row 1, right after the back arrow.
  const uint8_t column[6] = {0x1E, 0xFE, 0xB1, 0xB1, 0xB1, 0x1F};
  for (int y = 0; y < 6; ++y) EXPECT_EQ(textOf(bar, 0, y, 1)[0], static_cast<char>(column[y]));
  env.input.click(at(bar, 0, 5));
  run();
  EXPECT_EQ(bar->value(), 1);
  // At value 1 the thumb is still in row 1, since (1 * 3 + 5) / 10 is 0; row 3 is therefore a page
  // click, and 1 + 4 makes 5.
  env.input.click(at(bar, 0, 3));
  run();
  EXPECT_EQ(bar->value(), 5);
  env.input.click(at(bar, 0, 0));
  run();
  EXPECT_EQ(bar->value(), 4);
}

}  // namespace
}  // namespace toolkit
