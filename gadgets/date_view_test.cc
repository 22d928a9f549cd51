// SPDX-License-Identifier: GPL-3.0-or-later
// The date gadget keeps at most eleven characters and is never redrawn by itself.
#include "gadgets/date_view.h"

#include <gtest/gtest.h>

#include "gadgets/test_gadget_app.h"

namespace pr2250 {
namespace {

TEST(DateViewTest, KeepsAtMostElevenCharacters) {
  EXPECT_EQ(DateView({0, 0, 11, 1}, "25 mei 1995 and more").dateText(), "25 mei 1995");
  EXPECT_EQ(DateView({0, 0, 11, 1}, " 5 jan").dateText(), " 5 jan");
}

TEST(DateViewTest, StillShowsTheStartingDayAfterMidnight) {
  toolkit::HeadlessEnvironment env;
  env.clock.setLocal({1996, 1, 5, 23, 59, 58, 0});
  GadgetApp app{env};
  app.idle();
  env.clock.advanceMs(5000);
  app.idle();
  app.flushScreen();
  EXPECT_EQ(env.screen.text(58, 0, 11), " 5 Jan 1996");
  EXPECT_EQ(env.screen.text(71, 0, 8), "00:00:03");
}

}  // namespace
}  // namespace pr2250
