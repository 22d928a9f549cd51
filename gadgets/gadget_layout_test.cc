// SPDX-License-Identifier: GPL-3.0-or-later
// Where the gadgets stand and how they look on the menu-bar and status-line rows.
#include "gadgets/gadget_layout.h"

#include <gtest/gtest.h>

#include "gadgets/test_gadget_app.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {
namespace {

TEST(GadgetLayoutTest, BoundsFollowTheScreenSize) {
  const GadgetBounds b = gadgetBounds({80, 25});
  EXPECT_EQ(b.heap, (toolkit::Rect{70, 24, 79, 25}));
  EXPECT_EQ(b.date, (toolkit::Rect{58, 0, 69, 1}));
  EXPECT_EQ(b.clock, (toolkit::Rect{71, 0, 80, 1}));
  const GadgetBounds wide = gadgetBounds({132, 43});
  EXPECT_EQ(wide.heap, (toolkit::Rect{122, 42, 131, 43}));
  EXPECT_EQ(wide.date, (toolkit::Rect{110, 0, 121, 1}));
  EXPECT_EQ(wide.clock, (toolkit::Rect{123, 0, 132, 1}));
}

// Given the three gadgets on an 80 x 25 screen, should draw them over the menu bar
// and the status line in the application's colour 2, leaving the gaps to those.
TEST(GadgetLayoutTest, DrawsTheGadgetsInTheApplicationsColourTwo) {
  platform::FakeHeapGauge gauge(654321);
  const platform::ScopedHeapGauge installed(gauge);
  toolkit::HeadlessEnvironment env;
  env.clock.setLocal({1995, 10, 3, 7, 4, 9, 0});
  GadgetApp app{env};
  app.idle();
  app.flushScreen();
  EXPECT_EQ(env.screen.text(58, 0, 22), " 3 Oct 1995  07:04:09 ");
  EXPECT_EQ(env.screen.text(70, 24, 10), "   654321 ");
  const uint8_t normal = toolkit::kApplicationPalette[toolkit::app_color::kMenuNormal - 1];
  for (int x = 58; x < 80; ++x) EXPECT_EQ(env.screen.attrAt(x, 0), normal) << x;
  for (int x = 70; x < 79; ++x) EXPECT_EQ(env.screen.attrAt(x, 24), normal) << x;
  // The cells between the date and the clock, and the last cell of the bottom row,
  // belong to the menu bar and the status line.
  EXPECT_EQ(app.menuBar()->getBounds().right, 80);
  for (int x : {69, 70}) {
    EXPECT_FALSE(app.clockView->getBounds().contains({x, 0}) ||
                 app.date->getBounds().contains({x, 0}));
  }
  EXPECT_FALSE(app.heap->getBounds().contains({79, 24}));
  EXPECT_EQ(app.subviews().back().get(), app.clockView) << "in front of the menu bar";
}

}  // namespace
}  // namespace pr2250
