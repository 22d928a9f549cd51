// SPDX-License-Identifier: GPL-3.0-or-later
// Where the three status gadgets stand on a screen of a given size (the memory
// figure on the status-line row, the date and the clock on the menu-bar row), and
// how each draws its one line.
#pragma once

#include <string_view>

#include "platform/toolkit/geometry.h"
#include "platform/toolkit/view.h"

namespace pr2250 {

struct GadgetBounds {
  toolkit::Rect heap;   // (W-10, H-1, W-1, H): the last column stays free
  toolkit::Rect date;   // (W-22, 0, W-11, 1)
  toolkit::Rect clock;  // (W-9, 0, W, 1): up to the right edge
};

// Bounds relative to the application, for a full screen of size.x by size.y cells.
GadgetBounds gadgetBounds(toolkit::Point size);

// Draws `text` from the first cell of the gadget's row, blanks after it, all in
// colour index 2 of the application's palette (the gadgets have no palette).
void drawGadgetLine(toolkit::View& gadget, std::string_view text);

}  // namespace pr2250
