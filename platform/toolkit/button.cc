// SPDX-License-Identifier: GPL-3.0-or-later
// Button drawing, pressing by key, mouse and the default-button broadcasts.
#include "platform/toolkit/button.h"

#include <algorithm>

#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {
// Draws a button as a face with a shadow and turns keys, clicks and broadcasts into press(). The
// mouse loop in handleEvent() keeps down_ up to date and draw() shows it. The default role passes
// between buttons by broadcast: setState() calls makeDefault() when the focus changes, and the
// button built with bfDefault answers by dropping amDefault_ or taking it back.
constexpr uint8_t kShadowTop = 0xDC;     // lower half block
constexpr uint8_t kShadowSide = 0xDB;    // full block
constexpr uint8_t kShadowBottom = 0xDF;  // upper half block
}  // namespace

Button::Button(const Rect& bounds, std::string title, uint16_t command, uint8_t flags)
    : View(bounds),
      title_(std::move(title)),
      command_(command),
      flags_(flags),
      amDefault_((flags & bfDefault) != 0) {
  // Pre- and post-processing let the button see keys while another control has the focus, which
  // the Alt letter needs. The broadcast mask below is needed for cmDefault and for handing over
  // the default role.
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

void Button::draw() { drawState(down_); }

void Button::drawState(bool down) {
  uint16_t colors;
  if (getState(sfDisabled)) {
    // The high byte is for the hot letter and the low byte for the rest of the title; when
    // disabled both are the same, so the letter does not stand out.
    colors = getColor2(dialog_color::kButtonDisabled << 8 | dialog_color::kButtonDisabled);
  } else if (getState(sfActive) && getState(sfSelected)) {
    colors = getColor2(dialog_color::kButtonHotSelected << 8 | dialog_color::kButtonSelected);
  } else if (getState(sfActive) && amDefault_) {
    colors = getColor2(dialog_color::kButtonHot << 8 | dialog_color::kButtonDefault);
  } else {
    colors = getColor2(dialog_color::kButtonHot << 8 | dialog_color::kButtonNormal);
  }
  const uint8_t face = static_cast<uint8_t>(colors & 0xFF);
  const uint8_t shadow = getColor(dialog_color::kButtonShadow);
  const int s = size().x - 1;
  // Heights 2 and 3 both give row 0, and height 4 gives row 1.
  const int titleRow = size().y / 2 - 1;
  for (int y = 0; y <= size().y - 2; ++y) {
    DrawBuffer b;
    b.moveChar(0, ' ', face, size().x);
    b.putAttribute(0, shadow);
    int indent;
    if (down) {
      b.putAttribute(1, shadow);
      indent = 2;
    } else {
      b.putAttribute(s, shadow);
      b.putChar(s, y == 0 ? kShadowTop : kShadowSide);
      indent = 1;
    }
    if (y == titleRow) {
      int l = 1;
      // With width 12 and the title "~F~irst", s is 11 and l is (11 - 5 - 1) / 2 = 2, so the title
      // starts at column 3, or at 4 while pressed.
      if ((flags_ & bfLeftJust) == 0) l = std::max(1, (s - cstrLen(title_) - 1) / 2);
      b.moveCStr(indent + l, title_, colors);
      // The title must not spill over the shadow.
      if (!down) {
        b.putChar(s, y == 0 ? kShadowTop : kShadowSide);
        b.putAttribute(s, shadow);
      }
    }
    writeLine(0, y, size().x, 1, b);
  }
  DrawBuffer bottom;
  bottom.moveChar(0, ' ', shadow, size().x);
  // Starts at column 2 and runs s - 1 cells, up to the last column, so the shadow looks shifted to
  // the right.
  if (!down) bottom.moveChar(2, kShadowBottom, shadow, s - 1);
  writeLine(0, size().y - 1, size().x, 1, bottom);
}

void Button::press() {
  if ((flags_ & bfBroadcast) != 0) {
    message(owner(), evBroadcast, command_, this);
  } else {
    putEvent(Event::command(command_));
  }
}

void Button::makeDefault(bool enable) {
  // The button built as the default only answers these broadcasts and does not send them; its role
  // changes in handleEvent().
  if ((flags_ & bfDefault) != 0) return;
  message(owner(), evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  amDefault_ = enable;
  drawView();
}

void Button::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  if ((flags & (sfSelected | sfActive)) != 0) drawView();
  if ((flags & sfFocused) != 0) makeDefault(enable);
}

void Button::handleEvent(Event& event) {
  // The click area leaves out the shadow.
  const Rect clickArea{0, 0, size().x - 1, size().y - 1};
  if (event.what == evMouseDown && !clickArea.contains(makeLocal(event.mouse.where))) {
    // Cleared before the base class sees it, so a click on the shadow does not select the button
    // either.
    clearEvent(event);
  }
  View::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      if (!getState(sfDisabled)) {
        bool down = false;
        // The first pass handles the press itself, later ones the mouse moves. Redrawing only when
        // the pointer crosses the edge keeps a still pointer from causing repaints.
        do {
          const bool inside = clickArea.contains(makeLocal(event.mouse.where));
          if (inside != down) {
            down = inside;
            down_ = down;
            drawView();
          }
        } while (mouseEvent(event, evMouseMove));
        down_ = false;
        drawView();
        // The event now holds the last mouse position, so a release outside the face does not
        // press, even if the last move was inside.
        if (down && clickArea.contains(makeLocal(event.mouse.where))) press();
      }
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      const uint16_t key = event.keyDown.keyCode;
      const uint8_t c = hotKey(title_);
      // A title without a hot letter gives 0, which must not be matched against a key code.
      const bool hot = c != 0 && key == altCode(c);
      const bool own = focused() && (event.keyDown.charCode() == ' ' || key == kb::kEnter);
      if (hot || own) {
        press();
        clearEvent(event);
      }
      break;
    }
    case evBroadcast:
      switch (event.message.command) {
        case cmDefault:
          if (amDefault_ && !getState(sfDisabled)) {
            press();
            clearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          if ((flags_ & bfDefault) != 0) {
            // A grab takes the mark away from the built-in default button and a release gives it
            // back.
            amDefault_ = event.message.command == cmReleaseDefault;
            drawView();
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace toolkit
