// SPDX-License-Identifier: GPL-3.0-or-later
// Network gets and sets reach the control panel through its two broadcasts, and a
// scan that is stepping keeps the receiver to itself.
#include "app/panel_rig.h"

#include <gtest/gtest.h>

#include "panel/panel_commands.h"

namespace pr2250 {
namespace {

// Stands in for the desktop's control panel: answers the two broadcasts.
class FakePanel : public toolkit::View {
 public:
  FakePanel() : View(toolkit::Rect{0, 0, 1, 1}) {}
  void handleEvent(toolkit::Event& event) override {
    if (event.what != toolkit::evBroadcast) return;
    auto* setting = static_cast<PanelData*>(event.message.infoPtr);
    if (event.message.command == cmGetPanelData) *setting = shown;
    if (event.message.command == cmSetPanelData) {
      shown = *setting;
      ++framesSent;
    }
  }
  PanelData shown{10'000'000, 128, 5, 2, 1, 0};
  int framesSent = 0;
};

class PanelRigTest : public ::testing::Test {
 protected:
  FakePanel panel;
  bool scanning = false;
  PanelRig rig{panel, [this] { return scanning; }};
};

TEST_F(PanelRigTest, GetReadsWhatThePanelShows) {
  panel.shown.frequency = 5'505'000;
  EXPECT_EQ(rig.current(), panel.shown);
}

TEST_F(PanelRigTest, SetGoesIntoThePanel) {
  const PanelData wanted{7'050'000, 128, 0, 2, 1, 0};
  EXPECT_EQ(rig.apply(wanted), kRigOk);
  EXPECT_EQ(panel.shown, wanted);
  EXPECT_EQ(panel.framesSent, 1);
}

TEST_F(PanelRigTest, SetDuringAScanIsRefusedAndChangesNothing) {
  scanning = true;
  const PanelData before = panel.shown;
  EXPECT_EQ(rig.apply({7'050'000, 128, 0, 2, 1, 0}), kRigRejected);
  EXPECT_EQ(panel.shown, before);
  EXPECT_EQ(panel.framesSent, 0);
}

}  // namespace
}  // namespace pr2250
