// SPDX-License-Identifier: GPL-3.0-or-later
// Where the console's two standing windows go on a desktop of a given size: the control
// panel at the top right in its own size, the FREQUENCY DATABASE window filling the rest
// of the width and the whole height, and the STATION box under the panel where it fits.
#pragma once

#include <optional>

#include "platform/toolkit/geometry.h"

namespace pr2250 {

struct DesktopLayout {
  toolkit::Rect database;
  toolkit::Rect panel;
  std::optional<toolkit::Rect> station;  // none where it does not fit under the panel
};

// Bounds on the desktop for a desktop of `size` cells (the screen less its top and bottom
// rows); on the PC's 80 x 23 desktop the windows stand where they always have.
DesktopLayout desktopLayout(toolkit::Point size);

}  // namespace pr2250
