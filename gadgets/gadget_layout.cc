// SPDX-License-Identifier: GPL-3.0-or-later
// The bounds of the status gadgets from the screen size.
#include "gadgets/gadget_layout.h"

#include "platform/toolkit/palette.h"

namespace pr2250 {

GadgetBounds gadgetBounds(toolkit::Point size) {
  const int w = size.x;
  const int h = size.y;
  return {{w - 10, h - 1, w - 1, h}, {w - 22, 0, w - 11, 1}, {w - 9, 0, w, 1}};
}

void drawGadgetLine(toolkit::View& gadget, std::string_view text) {
  const int width = gadget.size().x;
  const uint8_t color = gadget.getColor(toolkit::app_color::kMenuNormal);
  toolkit::DrawBuffer b;
  b.moveChar(0, ' ', color, width);
  b.moveStr(0, text, color, width);
  gadget.writeLine(0, 0, width, 1, b);
}

}  // namespace pr2250
