// SPDX-License-Identifier: GPL-3.0-or-later
// When an accepted frame tells the database that the frequency moved.
#include "link/frame_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace pr2250 {
namespace {

class FrameBuilderTest : public ::testing::Test {
 protected:
  std::optional<CommandFrame> build(int32_t hz, bool focused = true, int32_t address = 63) {
    PanelData d{hz, 128, 5, 2, 1, 0};
    return BuildCommandFrame(d, address, focused, lastSent,
                             [this](int32_t f) { moved.push_back(f); });
  }
  std::vector<int32_t> moved;
  PanelData lastSent{};
};

TEST_F(FrameBuilderTest, NotifiesOnlyMovesOfMoreThanTenHzWithThePanelFocused) {
  // Given a first frame compared with zero, the first move notifies.
  ASSERT_TRUE(build(10'000'000));
  ASSERT_TRUE(build(10'000'010));
  ASSERT_TRUE(build(10'000'030));
  ASSERT_TRUE(build(10'000'130, false));
  ASSERT_TRUE(build(10'000'230));
  EXPECT_EQ(moved, (std::vector<int32_t>{10'000'000, 10'000'030, 10'000'230}));
  EXPECT_EQ(lastSent.frequency, 10'000'230);
}

TEST_F(FrameBuilderTest, RefusedEncodingLeavesLastSentDataAndSendsNoNotice) {
  ASSERT_TRUE(build(5'000'000));
  moved.clear();
  EXPECT_FALSE(build(30'000'000));
  EXPECT_FALSE(build(7'000'000, true, 64));
  EXPECT_FALSE(build(7'000'000, true, -1));
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(lastSent.frequency, 5'000'000);
  // The next accepted one is compared with the last accepted, not the refused one.
  ASSERT_TRUE(build(5'000'010));
  EXPECT_TRUE(moved.empty());
}

TEST_F(FrameBuilderTest, FirstFrameOfTenHzOrLessDoesNotNotify) {
  ASSERT_TRUE(build(10));
  EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace pr2250
