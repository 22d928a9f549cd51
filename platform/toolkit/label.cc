// SPDX-License-Identifier: GPL-3.0-or-later
// Label drawing and the focusing of its linked control.
#include "platform/toolkit/label.h"

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {

// Draws a caption and passes the focus on to a linked view. Clicks and Alt keys go through
// focusLink, which checks the link before it selects it. Focus broadcasts about the link only
// cause a redraw: draw asks light() for the state afresh, so no highlight flag is kept that could
// get out of step.
Label::Label(const Rect& bounds, std::string text, View* link)
    : View(bounds), text_(std::move(text)), link_(link) {
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

bool Label::light() const { return link_ != nullptr && link_->focused(); }

void Label::draw() {
  const bool lit = light();
  const uint8_t text = getColor(lit ? dialog_color::kLabelSelected : dialog_color::kLabelNormal);
  const uint8_t hot = getColor(dialog_color::kLabelHot);
  DrawBuffer b;
  b.moveChar(0, ' ', text, size().x);
  b.moveCStr(1, text_, static_cast<uint16_t>(hot << 8 | text));
  writeLine(0, 0, size().x, 1, b);
}

bool Label::focusLink() {
  if (link_ == nullptr || (link_->options & ofSelectable) == 0) return false;
  if (!link_->getState(sfVisible) || link_->getState(sfDisabled)) return false;
  link_->select();
  return true;
}

void Label::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseDown) {
    focusLink();
    // The click is used up even when the link refuses the focus, unlike a hot key.
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    // altCode(0) is 0, so without the test for 0 an empty key code would match a c of 0.
    const uint8_t c = hotKey(text_);
    // A hot letter whose control cannot take the focus is left to other views.
    if (c != 0 && event.keyDown.keyCode == altCode(c) && focusLink()) clearEvent(event);
  } else if (event.what == evBroadcast && (event.message.command == cmReceivedFocus ||
                                           event.message.command == cmReleasedFocus)) {
    if (event.message.infoPtr == link_) drawView();
  }
}

}  // namespace toolkit
