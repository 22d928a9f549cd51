// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds of the standing windows from the desktop's size.
#include "app/desktop_layout.h"

#include <algorithm>

namespace pr2250 {
namespace {

constexpr int kPanelWidth = 40;
constexpr int kPanelHeight = 29;
// The STATION box: its frame, the frequency and mode line and at least two comment rows;
// it grows to four comment rows, room for any two-line comment.
constexpr int kStationMinHeight = 5;
constexpr int kStationMaxHeight = 7;

}  // namespace

DesktopLayout desktopLayout(toolkit::Point size) {
  DesktopLayout layout;
  const int split = size.x - kPanelWidth;
  layout.database = {0, 0, split, size.y};
  layout.panel = {split, 0, size.x, kPanelHeight};
  const int below = size.y - kPanelHeight;
  if (below >= kStationMinHeight) {
    layout.station = toolkit::Rect{split, kPanelHeight, size.x,
                                   kPanelHeight + std::min(below, kStationMaxHeight)};
  }
  return layout;
}

}  // namespace pr2250
