// SPDX-License-Identifier: GPL-3.0-or-later
// Window cycling on the desktop.
#include "platform/toolkit/desktop.h"

#include <algorithm>
#include <vector>

#include "platform/toolkit/palette.h"

namespace toolkit {

Background::Background(const Rect& bounds, uint8_t pattern) : View(bounds), pattern_(pattern) {}

void Background::draw() {
  // Only the cells being composed: most often a few under a window's changed text.
  const Rect area = drawnArea();
  DrawBuffer b;
  b.moveChar(0, pattern_, getColor(app_color::kBackground), area.width());
  writeLine(area.left, area.top, area.width(), area.height(), b);
}

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
  background_ = insert(std::make_unique<Background>(getExtent(), 0xB1));
}

void Desktop::changeBounds(const Rect& bounds) {
  Group::changeBounds(bounds);
  background_->changeBounds(getExtent());
  keepWindowsInside();
}

void Desktop::keepWindowsInside() {
  const Rect extent = getExtent();
  for (const auto& v : subviews()) {
    if (v.get() == background_) continue;
    const Rect r = v->getBounds();
    const bool inside =
        r.left >= 0 && r.top >= 0 && r.right <= extent.right && r.bottom <= extent.bottom;
    const auto* window = dynamic_cast<const Window*>(v.get());
    const bool moved = window != nullptr && window->movedByOperator();
    const bool centreX = !inside || ((v->options & ofCenterX) != 0 && !moved);
    const bool centreY = !inside || ((v->options & ofCenterY) != 0 && !moved);
    if (!centreX && !centreY) continue;
    // A window larger than the desktop keeps its top left corner in sight.
    const int x = centreX ? std::max((extent.width() - r.width()) / 2, 0) : r.left;
    const int y = centreY ? std::max((extent.height() - r.height()) / 2, 0) : r.top;
    if (x != r.left || y != r.top) v->changeBounds(r.moved(x - r.left, y - r.top));
  }
}

void Desktop::handleEvent(Event& event) {
  Group::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmNext:
      // The window at the back comes to the front: repeated, this visits them all.
      if (current() == nullptr || current()->valid(cmReleasedFocus)) {
        for (const auto& v : subviews()) {
          if (v.get() != background_ && (v->options & ofSelectable) != 0 &&
              v->getState(sfVisible)) {
            v->select();
            break;
          }
        }
      }
      clearEvent(event);
      break;
    case cmPrev:
      // The front window goes to the back, just above the background and the views
      // that take no focus, which stay behind every window.
      if (current() != nullptr && current()->valid(cmReleasedFocus)) {
        View* front = current();
        sendToBack(front);
        std::vector<View*> behind;
        for (const auto& v : subviews()) {
          if ((v->options & ofSelectable) == 0) behind.push_back(v.get());
        }
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) sendToBack(*it);
        resetCurrent();
      }
      clearEvent(event);
      break;
    default:
      break;
  }
}

}  // namespace toolkit
