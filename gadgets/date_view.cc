// Drawing the date gadget.
#include "gadgets/date_view.h"

#include "platform/toolkit/palette.h"

namespace pr2250 {

DateView::DateView(const toolkit::Rect& bounds, std::string_view text)
    : View(bounds), DateText(text.substr(0, kMaxText)) {}

void DateView::draw() {
  const int width = size().x;
  const uint8_t color = getColor(toolkit::app_color::kMenuNormal);
  toolkit::DrawBuffer b;
  b.moveChar(0, ' ', color, width);
  b.moveStr(0, DateText, color, width);
  writeLine(0, 0, width, 1, b);
}

}  // namespace pr2250
