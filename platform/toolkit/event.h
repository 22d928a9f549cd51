// SPDX-License-Identifier: GPL-3.0-or-later
// Events as the toolkit delivers them to views: mouse, keyboard, commands and
// broadcasts, and the numbers of the toolkit's own commands.
#pragma once

#include <cstdint>

#include "platform/toolkit/geometry.h"

namespace toolkit {

class View;

// Event kinds.
inline constexpr uint16_t evNothing = 0x0000;
inline constexpr uint16_t evMouseDown = 0x0001;
inline constexpr uint16_t evMouseUp = 0x0002;
inline constexpr uint16_t evMouseMove = 0x0004;
// A notch of the mouse wheel; mouse.wheel says which way. Views that scroll or step take it.
inline constexpr uint16_t evMouseWheel = 0x0008;
inline constexpr uint16_t evKeyDown = 0x0010;
inline constexpr uint16_t evCommand = 0x0100;
inline constexpr uint16_t evBroadcast = 0x0200;
inline constexpr uint16_t evMouse = 0x000F;
inline constexpr uint16_t evKeyboard = 0x0010;
inline constexpr uint16_t evMessage = 0xFF00;
// Mouse events go to the view under the mouse; keyboard and commands follow the focus.
inline constexpr uint16_t kPositionalEvents = evMouse;
inline constexpr uint16_t kFocusedEvents = evKeyboard | evCommand;

// The toolkit's commands.
inline constexpr uint16_t cmValid = 0;
inline constexpr uint16_t cmQuit = 1;
inline constexpr uint16_t cmError = 2;
inline constexpr uint16_t cmMenu = 3;
inline constexpr uint16_t cmClose = 4;
inline constexpr uint16_t cmZoom = 5;
inline constexpr uint16_t cmResize = 6;
inline constexpr uint16_t cmNext = 7;
inline constexpr uint16_t cmPrev = 8;
inline constexpr uint16_t cmHelp = 9;
inline constexpr uint16_t cmOK = 10;
inline constexpr uint16_t cmCancel = 11;
inline constexpr uint16_t cmYes = 12;
inline constexpr uint16_t cmNo = 13;
inline constexpr uint16_t cmDefault = 14;
// The toolkit's broadcasts.
inline constexpr uint16_t cmReceivedFocus = 50;
inline constexpr uint16_t cmReleasedFocus = 51;
inline constexpr uint16_t cmCommandSetChanged = 52;
inline constexpr uint16_t cmScrollBarChanged = 53;
inline constexpr uint16_t cmScrollBarClicked = 54;
inline constexpr uint16_t cmSelectWindowNum = 55;
inline constexpr uint16_t cmListItemSelected = 56;
// A wheel notch over a scroll bar; info = the ScrollBarWheel, which names the bar.
inline constexpr uint16_t cmScrollBarWheel = 57;
inline constexpr uint16_t cmGrabDefault = 61;
inline constexpr uint16_t cmReleaseDefault = 62;

// How many lines a notch of the wheel scrolls a list or a text.
inline constexpr int kWheelLines = 3;

// Mouse buttons.
inline constexpr uint8_t mbLeftButton = 0x01;
inline constexpr uint8_t mbRightButton = 0x02;

struct MouseEvent {
  Point where;  // in screen coordinates
  uint8_t buttons = 0;
  bool doubleClick = false;
  int8_t wheel = 0;  // evMouseWheel: +1 a notch up (away from the operator), -1 down
};

struct KeyDownEvent {
  uint16_t keyCode = 0;  // BIOS code: scan code << 8 | character
  uint8_t charCode() const { return static_cast<uint8_t>(keyCode & 0xFF); }
};

struct MessageEvent {
  uint16_t command = 0;
  void* infoPtr = nullptr;
};

struct Event {
  uint16_t what = evNothing;
  MouseEvent mouse;
  KeyDownEvent keyDown;
  MessageEvent message;
  // The view that cleared the event; the sender of a message reads it.
  View* handledBy = nullptr;

  static Event key(uint16_t keyCode) {
    Event e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    return e;
  }
  static Event command(uint16_t command, void* info = nullptr) {
    Event e;
    e.what = evCommand;
    e.message = {command, info};
    return e;
  }
  static Event broadcast(uint16_t command, void* info = nullptr) {
    Event e;
    e.what = evBroadcast;
    e.message = {command, info};
    return e;
  }
  static Event mouseDown(Point where, bool doubleClick = false, uint8_t buttons = mbLeftButton) {
    Event e;
    e.what = evMouseDown;
    e.mouse = {where, buttons, doubleClick};
    return e;
  }
  static Event mouseWheel(Point where, int8_t wheel) {
    Event e;
    e.what = evMouseWheel;
    e.mouse.where = where;
    e.mouse.wheel = wheel;
    return e;
  }
};

}  // namespace toolkit
