// Window cycling on the desktop.
#include "platform/toolkit/desktop.h"

#include "platform/toolkit/palette.h"

namespace toolkit {

Background::Background(const Rect& bounds, uint8_t pattern) : View(bounds), pattern_(pattern) {}

void Background::draw() {
  DrawBuffer b;
  b.moveChar(0, pattern_, getColor(app_color::kBackground), size().x);
  writeLine(0, 0, size().x, size().y, b);
}

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
  background_ = insert(std::make_unique<Background>(getExtent(), 0xB1));
}

void Desktop::changeBounds(const Rect& bounds) {
  Group::changeBounds(bounds);
  background_->changeBounds(getExtent());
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
      // The front window goes to the back, just above the background.
      if (current() != nullptr && current()->valid(cmReleasedFocus)) {
        View* front = current();
        sendToBack(front);
        sendToBack(background_);
        resetCurrent();
      }
      clearEvent(event);
      break;
    default:
      break;
  }
}

}  // namespace toolkit
