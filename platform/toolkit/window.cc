// SPDX-License-Identifier: GPL-3.0-or-later
// Window frames, moving, resizing and zooming.
#include "platform/toolkit/window.h"

#include <algorithm>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {

struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kCloseMark = 0xFE;

// Window colour indices 1 to 8 become the owner's 9 to 16; any higher index used inside a window
// ends as kErrorAttr.
constexpr std::array<uint8_t, 8> kBlueWindowPalette = {9, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

Frame::Frame(const Rect& bounds) : View(bounds) { eventMask |= evBroadcast; }

// The cast is unchecked, so a Frame may be inserted only into a Window. Without an owner the
// result is nullptr, which the callers test for.
Window* Frame::window() const { return static_cast<Window*>(owner()); }

void Frame::draw() {
  const Window* w = window();
  const bool active = w != nullptr && w->getState(sfActive);
  const FrameChars& c = active ? kDouble : kSingle;
  const uint8_t attr = getColor(active ? window_color::kFrameActive : window_color::kFramePassive);
  const int width = size().x;
  const int height = size().y;
  // Only the rows being composed are made: a changed digit inside the window needs
  // neither the title row nor the bottom one.
  const Rect area = drawnArea();
  if (area.top <= 0) {
    DrawBuffer b;
    b.moveChar(0, c.horizontal, attr, width);
    b.putChar(0, c.topLeft);
    b.putChar(width - 1, c.topRight);
    if (w != nullptr && !w->title().empty()) {
      const std::string title = " " + w->title() + " ";
      // Room is kept for the close icon on the left when there is one.
      const bool icon = active && (w->flags & wfClose) != 0;
      // The margin is split between both sides by the centring. At width 30 with the icon, at most
      // 18 cells remain, starting at column 6 and so clear of the icon in columns 2 to 4. In a
      // narrow window len can fall to zero or below, and the title is left out.
      const int len = std::min<int>(static_cast<int>(title.size()), width - (icon ? 12 : 4));
      if (len > 0) b.moveStr((width - len) / 2, title.substr(0, len), attr);
    }
    // Six columns are the least that hold both corners and the icon without overlap.
    if (active && w != nullptr && (w->flags & wfClose) != 0 && width >= 6) {
      b.moveStr(2, "[ ]", attr);
      b.putChar(3, kCloseMark);
      b.putAttribute(3, getColor(window_color::kFrameIcon));
    }
    writeLine(0, 0, width, 1, b);
  }
  // Rows 0 and height - 1 belong to the top and bottom edges, so the sides are kept between them.
  // With height 10 and only row 4 being composed, a single row is written.
  const int firstSide = std::max(area.top, 1);
  const int endSide = std::min(area.bottom, height - 1);
  if (endSide > firstSide && !area.empty()) {
    // The sides, and the blanks between them that the window's interior covers, for the
    // columns being composed.
    DrawBuffer middle;
    middle.moveChar(0, ' ', attr, area.width());
    if (area.left == 0) middle.putChar(0, c.vertical);
    // The buffer starts at area.left, not at the view's edge, so the column is shifted: at width
    // 40 with the area from 30 to 40, the right side goes into cell 9.
    if (area.right == width) middle.putChar(width - 1 - area.left, c.vertical);
    writeLine(area.left, firstSide, area.width(), endSide - firstSide, middle);
  }
  // A window one row high has only its top edge; drawing the bottom would overwrite it.
  if (height > 1 && area.bottom >= height) {
    DrawBuffer bottom;
    bottom.moveChar(0, c.horizontal, attr, width);
    bottom.putChar(0, c.bottomLeft);
    bottom.putChar(width - 1, c.bottomRight);
    writeLine(0, height - 1, width, 1, bottom);
  }
}

// Follows the mouse until the release and tells whether it ended on the icon. A click without
// movement counts, because inside starts true, and leaving the icon and coming back counts too.
// When the session ends the release is reported off the screen, which gives false. Columns 2 to 4
// must match where draw() puts the icon.
bool Frame::trackCloseIcon(Event& event) {
  bool inside = true;
  while (mouseEvent(event, evMouseMove)) {
    const Point p = makeLocal(event.mouse.where);
    inside = p.y == 0 && p.x >= 2 && p.x <= 4;
  }
  const Point p = makeLocal(event.mouse.where);
  return inside && p.y == 0 && p.x >= 2 && p.x <= 4;
}

void Frame::handleEvent(Event& event) {
  View::handleEvent(event);
  Window* w = window();
  if (event.what != evMouseDown || w == nullptr) return;
  const Point p = makeLocal(event.mouse.where);
  if (p.y == 0) {
    // The icon answers only in an active window, the same condition under which draw() shows it.
    if (w->getState(sfActive) && (w->flags & wfClose) != 0 && p.x >= 2 && p.x <= 4) {
      // The window travels with the command, so that other windows receiving cmClose leave it
      // alone; see forMe in Window::handleEvent().
      if (trackCloseIcon(event)) putEvent(Event::command(cmClose, w));
      clearEvent(event);
      return;
    }
    // Tested before moving, as a double click on the top row would otherwise start a drag.
    if (event.mouse.doubleClick && (w->flags & wfZoom) != 0) {
      w->zoom();
      clearEvent(event);
      return;
    }
    if ((w->flags & wfMove) != 0) {
      w->dragByMouse(event, false);
      // By now the event holds the release that ended the drag; clearing it keeps that from
      // reaching other views.
      clearEvent(event);
    }
  } else if (p.x >= size().x - 2 && p.y == size().y - 1 && (w->flags & wfGrow) != 0) {
    // The grip is the last two cells of the bottom row: columns 38 and 39 in a window 40 wide.
    w->dragByMouse(event, true);
    clearEvent(event);
  }
}

// The shadow flag is set while there is no owner, so it causes no redraw. The frame is handed to
// the group, and frame_ only refers to it; changeBounds() keeps it at the window's size.
Window::Window(const Rect& bounds, std::string title) : Group(bounds), title_(std::move(title)) {
  options |= ofSelectable | ofTopSelect | ofFirstClick;
  setState(sfShadow, true);
  frame_ = insert(std::make_unique<Frame>(getExtent()));
}

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  drawView();
}

// valid() may refuse, and then the window stays. Otherwise the owner is told to destroy it, so
// callers should not touch the window afterwards.
void Window::close() {
  if (valid(cmClose) && owner() != nullptr) owner()->destroy(this);
}

// Switches between filling the owner and the bounds held before. A window from (10,5) to (50,20)
// in an 80 by 25 owner goes to (0,0)-(80,25) and back on the next call. The old bounds are saved
// only when they differ from the full size, or the way back would be lost.
void Window::zoom() {
  if (owner() == nullptr) return;
  const Rect full = owner()->getExtent();
  if (getBounds() != full) {
    zoomRect_ = getBounds();
    locate(full);
  } else {
    locate(zoomRect_);
  }
}

void Window::dragByMouse(Event& event, bool grow) {
  if (owner() == nullptr) return;
  setState(sfDragging, true);
  const Point grab = makeLocal(event.mouse.where);
  const Rect start = getBounds();
  const Rect limits = owner()->getExtent();
  // Each position is worked out from where the drag began, not from the last step, so limits met
  // on the way leave no drift between pointer and window.
  auto follow = [&](Point mouse) {
    const Point m = owner()->makeLocal(mouse);
    if (grow) {
      // Keeps the distance from the pointer to the right and bottom edges. With left 10, width 40
      // and a grab at column 38, a pointer at owner column 53 puts the right edge at 55.
      locate({start.left, start.top, m.x + 1 + (start.width() - 1 - grab.x),
              m.y + 1 + (start.height() - 1 - grab.y)});
    } else {
      // Two columns always stay within the owner, so the window can be grabbed again: at width 40
      // in an owner 80 wide, x runs from -38 to 78. The top row stays inside as well.
      const int x = std::clamp(m.x - grab.x, limits.left - start.width() + 2, limits.right - 2);
      const int y = std::clamp(m.y - grab.y, limits.top, limits.bottom - 1);
      moveTo(x, y);
    }
  };
  while (mouseEvent(event, evMouseMove)) follow(event.mouse.where);
  // The release may lie past the last move, so it is followed too. When the session is ending, the
  // point is kOffScreen and would throw the window into the corner.
  if (!terminationRequested()) follow(event.mouse.where);
  setState(sfDragging, false);
  // Set only when the bounds differ in the end; a drag back to the start leaves the flag as it
  // was.
  if (getBounds() != start) movedByOperator_ = true;
}

// Runs its own event loop until Enter keeps the result or Esc puts back the saved bounds. Events
// other than keys are read and dropped meanwhile.
void Window::dragByKeyboard() {
  if (owner() == nullptr || (flags & (wfMove | wfGrow)) == 0) return;
  const Rect saved = getBounds();
  setState(sfDragging, true);
  for (;;) {
    Event event;
    getEvent(event);
    // Must come before the key test, whose continue would otherwise keep the loop running after
    // the session should end.
    if (terminationRequested()) break;
    if (event.what != evKeyDown) continue;
    const uint16_t key = event.keyDown.keyCode;
    // Read again for every key, since locate() may have limited the previous step.
    const Rect r = getBounds();
    const bool mayMove = (flags & wfMove) != 0;
    const bool mayGrow = (flags & wfGrow) != 0;
    if (key == kb::kEnter) break;
    if (key == kb::kEsc) {
      locate(saved);
      break;
    }
    if (mayMove && key == kb::kLeft) moveTo(r.left - 1, r.top);
    if (mayMove && key == kb::kRight) moveTo(r.left + 1, r.top);
    if (mayMove && key == kb::kUp) moveTo(r.left, std::max(r.top - 1, 0));
    if (mayMove && key == kb::kDown) moveTo(r.left, r.top + 1);
    if (mayGrow && key == kb::kCtrlLeft) growTo(r.width() - 1, r.height());
    if (mayGrow && key == kb::kCtrlRight) growTo(r.width() + 1, r.height());
    if (mayGrow && key == kb::kCtrlUp) growTo(r.width(), r.height() - 1);
    if (mayGrow && key == kb::kCtrlDown) growTo(r.width(), r.height() + 1);
  }
  setState(sfDragging, false);
  if (getBounds() != saved) movedByOperator_ = true;
}

void Window::handleEvent(Event& event) {
  // The views inside come first; what follows sees only events they left uncleared.
  Group::handleEvent(event);
  if (event.what == evCommand) {
    // A command without a window, such as one from the status line, is meant for whichever window
    // gets it; one that names a window is for that window alone.
    const bool forMe = event.message.infoPtr == nullptr || event.message.infoPtr == this;
    switch (event.message.command) {
      case cmResize:
        if (forMe && (flags & (wfMove | wfGrow)) != 0) {
          clearEvent(event);
          dragByKeyboard();
        }
        break;
      case cmClose:
        if (forMe && (flags & wfClose) != 0) {
          // Cleared before close(), because the window may be gone when that returns and
          // clearEvent() needs it.
          clearEvent(event);
          if (getState(sfModal)) {
            // A modal window is still being run by its caller, so it is not destroyed here;
            // cmCancel is queued instead.
            putEvent(Event::command(cmCancel));
          } else {
            close();
          }
        }
        break;
      case cmZoom:
        if (forMe && (flags & wfZoom) != 0) {
          clearEvent(event);
          zoom();
        }
        break;
      default:
        break;
    }
  } else if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kb::kTab) {
      selectNext(false);
      clearEvent(event);
    } else if (event.keyDown.keyCode == kb::kShiftTab) {
      selectNext(true);
      clearEvent(event);
    }
  }
}

// A caller's sfActive is masked out, so activity can change only through sfSelected.
void Window::setState(uint16_t flags, bool enable) {
  // A window is active while it is selected, whatever its owner is.
  if (!followingSelection_) flags &= ~sfActive;
  Group::setState(flags, enable);
  if ((flags & sfSelected) != 0) {
    followingSelection_ = true;
    // The nested call carries sfActive alone, so it goes no deeper. followingSelection_ lets the
    // flag past the mask for just this call.
    setState(sfActive, enable);
    followingSelection_ = false;
  }
}

void Window::changeBounds(const Rect& bounds) {
  Group::changeBounds(bounds);
  // frame_ is null until the constructor has inserted the frame. It takes the extent, not the
  // bounds, as its position is relative to the window.
  if (frame_ != nullptr) frame_->changeBounds(getExtent());
}

// Takes the largest size from the owner as every view does, and replaces only the smallest.
void Window::sizeLimits(Point& min, Point& max) const {
  View::sizeLimits(min, max);
  min = kMinimumSize;
}

// Palette is a span and holds no copy, so the table it refers to must outlive the call, as this
// constant does.
Palette Window::getPalette() const { return kBlueWindowPalette; }

}  // namespace toolkit
