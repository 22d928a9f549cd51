// SPDX-License-Identifier: GPL-3.0-or-later
// Scroll bar value keeping, drawing, and clicks on its arrows, page areas and thumb.
#include "platform/toolkit/scroll_bar.h"

#include <algorithm>

#include "platform/toolkit/group.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {
// Keeps a value within a range and maps it to a thumb cell and back. All setters go through
// setParams(), which clamps, redraws and tells the owner through scrollDraw(); clicks and drags
// end in setValue() and so take the same path. Cell 0 and the last cell are the arrows, and the
// thumb moves in the cells between them.
struct BarChars {
  uint8_t back, page, thumb, forward;
};
constexpr BarChars kVertical{0x1E, 0xB1, 0xFE, 0x1F};
constexpr BarChars kHorizontal{0x11, 0xB1, 0xFE, 0x10};
}  // namespace

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) { eventMask = evMouseDown | evMouseWheel; }

int ScrollBar::length() const { return vertical() ? size().y : size().x; }

// Rounds to the nearest of the cells 1 to length() - 2. With length 10 and range 0 to 100, value
// 50 gives (50 * 7 + 50) / 100 + 1 = 5. An empty range or a short bar gives 1, which also avoids
// dividing by zero.
int ScrollBar::thumbPos() const {
  const int range = max_ - min_;
  if (range <= 0 || length() < 3) return 1;
  return ((value_ - min_) * (length() - 3) + range / 2) / range + 1;
}

// The reverse of thumbPos(): in the same bar cell 5 gives (4 * 100 + 3) / 7 = 57. Positions beyond
// the ends count as the end cells, so a drag past them yields min_ or max_.
int ScrollBar::valueAt(int pos) const {
  const int cells = length() - 3;
  if (cells <= 0) return min_;
  const int range = max_ - min_;
  return min_ + ((std::clamp(pos, 1, length() - 2) - 1) * range + cells / 2) / cells;
}

void ScrollBar::draw() {
  const int n = length();
  if (n <= 0 || size().x <= 0 || size().y <= 0) return;
  const BarChars& c = vertical() ? kVertical : kHorizontal;
  const uint8_t page = getColor(dialog_color::kScrollBarPage);
  const uint8_t controls = getColor(dialog_color::kScrollBarControls);
  DrawBuffer b;
  // The page area fills the whole bar first, then arrows and thumb overwrite their cells. One cell
  // shows only the back arrow, two show no thumb.
  b.moveChar(0, c.page, page, n);
  b.moveChar(0, c.back, controls, 1);
  if (n > 1) b.moveChar(n - 1, c.forward, controls, 1);
  if (n > 2) b.moveChar(thumbPos(), c.thumb, controls, 1);
  // A vertical bar writes cell k of the row into its row k.
  if (vertical()) {
    writeBuf(0, 0, 1, n, b.row(n));
  } else {
    writeLine(0, 0, n, 1, b);
  }
}

void ScrollBar::scrollDraw() { message(owner(), evBroadcast, cmScrollBarChanged, this); }

void ScrollBar::setParams(int value, int min, int max, int pgStep, int arStep) {
  // Must come before the clamp, which requires min <= max.
  max = std::max(max, min);
  value = std::clamp(value, min, max);
  const int old = value_;
  const bool changed = value != value_ || min != min_ || max != max_;
  // All fields are stored before drawing and broadcasting, so a receiver reads the new state. A
  // new range alone redraws without a broadcast; new steps alone do neither.
  value_ = value;
  min_ = min;
  max_ = max;
  pgStep_ = pgStep;
  arStep_ = arStep;
  if (changed) drawView();
  if (old != value_) scrollDraw();
}

void ScrollBar::setValue(int value) { setParams(value, min_, max_, pgStep_, arStep_); }
void ScrollBar::setRange(int min, int max) { setParams(value_, min, max, pgStep_, arStep_); }
void ScrollBar::setStep(int pgStep, int arStep) { setParams(value_, min_, max_, pgStep, arStep); }

void ScrollBar::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseWheel && length() > 0) {
    // Lives on the stack, so receivers may use it only during the broadcast.
    ScrollBarWheel wheel{this, event.mouse.wheel};
    message(owner(), evBroadcast, cmScrollBarWheel, &wheel);
    clearEvent(event);
    return;
  }
  if (event.what != evMouseDown || length() <= 0) return;
  message(owner(), evBroadcast, cmScrollBarClicked, this);
  const Point local = makeLocal(event.mouse.where);
  const int pos = vertical() ? local.y : local.x;
  const int thumb = thumbPos();
  // The length check matters in a bar of two cells: thumbPos() returns 1 there, which is the
  // forward arrow.
  if (pos == thumb && length() > 2) {
    // Dragging the thumb.
    while (mouseEvent(event, evMouseMove)) {
      const Point p = makeLocal(event.mouse.where);
      setValue(valueAt(vertical() ? p.y : p.x));
    }
  } else {
    int step = 0;
    if (pos <= 0) {
      step = -arStep_;
    } else if (pos >= length() - 1) {
      step = arStep_;
    } else {
      step = pos < thumb ? -pgStep_ : pgStep_;
    }
    // One step per press, clamped by setParams(); the loop then uses up the mouse moves without
    // acting on them.
    setValue(value_ + step);
    while (mouseEvent(event, evMouseMove)) {
    }
  }
  clearEvent(event);
}

}  // namespace toolkit
