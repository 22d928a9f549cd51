// The bounds of the status gadgets from the screen size.
#include "gadgets/gadget_layout.h"

namespace pr2250 {

GadgetBounds gadgetBounds(toolkit::Point size) {
  const int w = size.x;
  const int h = size.y;
  return {{w - 10, h - 1, w - 1, h}, {w - 22, 0, w - 11, 1}, {w - 9, 0, w, 1}};
}

}  // namespace pr2250
