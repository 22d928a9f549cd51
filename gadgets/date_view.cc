// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the date gadget.
#include "gadgets/date_view.h"

#include "gadgets/gadget_layout.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {

DateView::DateView(const toolkit::Rect& bounds, std::string_view text)
    : View(bounds), DateText(text.substr(0, kMaxText)) {}

void DateView::draw() { drawGadgetLine(*this, DateText); }

}  // namespace pr2250
