// SPDX-License-Identifier: GPL-3.0-or-later
// Where the standing windows go for desktops from the PC's 80 x 23 up.
#include "app/desktop_layout.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

using toolkit::Rect;

TEST(DesktopLayoutTest, PanelTopRightDatabaseTheRestStationUnderThePanelWhereItFits) {
  const struct {
    toolkit::Point desktop;
    Rect database, panel;
    std::optional<Rect> station;
  } cases[] = {
      {{80, 23}, {0, 0, 40, 23}, {40, 0, 80, 29}, std::nullopt},  // the PC's screen
      {{100, 28}, {0, 0, 60, 28}, {60, 0, 100, 29}, std::nullopt},
      {{118, 33}, {0, 0, 78, 33}, {78, 0, 118, 29}, std::nullopt},  // 4 rows under it
      {{118, 34}, {0, 0, 78, 34}, {78, 0, 118, 29}, Rect{78, 29, 118, 34}},
      {{118, 38}, {0, 0, 78, 38}, {78, 0, 118, 29}, Rect{78, 29, 118, 36}},
      {{200, 58}, {0, 0, 160, 58}, {160, 0, 200, 29}, Rect{160, 29, 200, 36}},
  };
  for (const auto& c : cases) {
    const DesktopLayout layout = desktopLayout(c.desktop);
    EXPECT_EQ(layout.database, c.database) << c.desktop.x << "x" << c.desktop.y;
    EXPECT_EQ(layout.panel, c.panel) << c.desktop.x << "x" << c.desktop.y;
    EXPECT_EQ(layout.station, c.station) << c.desktop.x << "x" << c.desktop.y;
  }
}

}  // namespace
}  // namespace pr2250
