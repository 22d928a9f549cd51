// SPDX-License-Identifier: GPL-3.0-or-later
// List viewer drawing, focus movement by keys and mouse, and the list box.
#include "platform/toolkit/list_viewer.h"

#include <algorithm>

#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {
// Draws items in columns filled from top to bottom, and turns keys, mouse presses and scroll bar
// broadcasts into focus moves. These go through focusItemNum, which clamps, and then focusItem,
// which sets the focus, the bar and the top item. The bar's change broadcast comes back to
// handleEvent and ends in the same two calls, so list and bar follow each other. scrollBy is
// separate: it moves the top item and leaves focus and bar alone. ListBox adds line text from a
// callback and a data record that holds the focus.
constexpr uint8_t kDivider = 0xB3;
}

// At least one column is kept, because colWidth() divides by the count.
ListViewer::ListViewer(const Rect& bounds, int numCols, ScrollBar* vScrollBar)
    : View(bounds), numCols_(std::max(numCols, 1)), vScrollBar_(vScrollBar) {
  options |= ofSelectable | ofFirstClick;
  eventMask |= evBroadcast | evMouseWheel;
  setPageStep();
}

// One column pages by a row less than its height, so 5 rows give 4 and one row carries over; 3
// rows in two columns give 6. The floor of 1 covers a view without height.
void ListViewer::setPageStep() {
  if (vScrollBar_ == nullptr) return;
  const int page = numCols_ == 1 ? size().y - 1 : size().y * numCols_;
  vScrollBar_->setStep(std::max(page, 1), 1);
}

void ListViewer::changeBounds(const Rect& bounds) {
  View::changeBounds(bounds);
  setPageStep();
  // Columns keep their items where they are; they are not asked to grow.
  if (numCols_ != 1) return;
  const int shown = std::max(size().y, 1);
  // Growing from 5 to 8 rows with 20 items and top 15 pulls the top back to 12, so every row is
  // filled. The two checks after it bring the focus back into sight, which a shrinking view needs.
  topItem = std::clamp(topItem, 0, std::max(range - shown, 0));
  if (focused < topItem) topItem = focused;
  if (focused >= topItem + shown) topItem = focused - shown + 1;
}

std::string ListViewer::getText(int, int) { return {}; }

bool ListViewer::isSelected(int item) const { return item == focused; }

void ListViewer::selectItem(int) { message(owner(), evBroadcast, cmListItemSelected, this); }

void ListViewer::draw() {
  const bool active = getState(sfSelected) && getState(sfActive);
  const uint8_t normal = getColor(dialog_color::kListNormal);
  const uint8_t focusedColor = getColor(dialog_color::kListFocused);
  const uint8_t selected = getColor(dialog_color::kListSelected);
  const uint8_t divider = getColor(dialog_color::kListDivider);
  const int h = size().y;
  const int cw = colWidth();
  for (int y = 0; y < h; ++y) {
    DrawBuffer b;
    for (int c = 0; c < numCols_; ++c) {
      // Items run down one column before the next starts: with 3 rows and top 0, row 1 of the
      // second column is item 4.
      const int item = c * h + y + topItem;
      const int x = c * cw;
      uint8_t color = normal;
      if (active && item == focused && range > 0) {
        color = focusedColor;
        // Keep a cursor that a subclass moved along the focused row.
        const Point at = cursor();
        if (at.y != y || at.x < x + 1 || at.x >= x + cw) setCursor(x + 1, y);
      } else if (item >= 0 && item < range && isSelected(item)) {
        color = selected;
      }
      b.moveChar(x, ' ', color, cw);
      if (item >= 0 && item < range) {
        b.moveStr(x + 1, getText(item, cw), color, cw - 1);
      } else if (y == 0 && c == 0 && range == 0) {
        b.moveStr(x + 1, "<empty>", normal);
      }
      // Drawn last, over the column's final cell, which the text may have filled. In the last
      // column it falls outside the view: 20 cells in two columns give cw 11 and dividers at 10
      // and 21.
      b.moveChar(x + cw - 1, kDivider, divider, 1);
    }
    writeLine(0, y, size().x, 1, b);
  }
}

void ListViewer::focusItem(int item) {
  focused = item;
  drawView();
  // The bar's change broadcast may re-enter this method before the top item is worked out below.
  if (vScrollBar_ != nullptr) vScrollBar_->setValue(item);
  const int h = std::max(size().y, 1);
  if (item < topItem) {
    topItem = numCols_ == 1 ? item : item - item % h;
  } else if (item >= topItem + h * numCols_) {
    // With several columns the top is put at a multiple of the height: 3 rows, 2 columns and item
    // 6 give 6 - 0 - 3 = 3. One column scrolls just far enough: item 5 in 5 rows gives top 1.
    topItem = numCols_ == 1 ? item - h + 1 : item - item % h - h * (numCols_ - 1);
  }
}

void ListViewer::focusItemNum(int item) {
  if (range == 0) return;
  focusItem(std::clamp(item, 0, range - 1));
}

void ListViewer::setRange(int newRange) {
  range = std::max(newRange, 0);
  // A focus equal to the new range is kept, one past the last item, so callers of selectItem test
  // it against range first.
  if (focused > range) focused = 0;
  if (vScrollBar_ != nullptr) {
    vScrollBar_->setParams(focused, 0, range - 1, vScrollBar_->pageStep(),
                           vScrollBar_->arrowStep());
  }
  drawView();
}

void ListViewer::scrollBy(int items) {
  const int shown = std::max(size().y, 1) * numCols_;
  // A view already past the last full page (the focus one past the end) is not pulled up.
  const int last = std::max({range - shown, topItem, 0});
  // With 20 items, 5 rows and top 14, three lines down would be 17 and stops at 15.
  const int top = std::clamp(topItem + items, 0, last);
  if (top == topItem) return;
  // A cursor a subclass put on the focused row stays with that row.
  setCursor(cursor().x, cursor().y - (top - topItem));
  topItem = top;
  drawView();
}

// Not limited to the range: a blank row gives a number past the end, which focusItemNum clamps to
// the last item.
int ListViewer::itemAt(Point local) const {
  return local.y + size().y * (local.x / colWidth()) + topItem;
}

void ListViewer::trackMouse(Event& event) {
  // Read before the loop, because mouseEvent reuses the event during the drag.
  const bool doubleClick = event.mouse.doubleClick;
  int old = focused;
  int next = mouseInView(event.mouse.where) ? itemAt(makeLocal(event.mouse.where)) : old;
  do {
    if (next != old) focusItemNum(next);
    old = next;
    if (mouseInView(event.mouse.where)) {
      next = itemAt(makeLocal(event.mouse.where));
    } else if (numCols_ == 1) {
      // Dragging above or below the list scrolls it.
      const Point p = makeLocal(event.mouse.where);
      if (p.y < 0) next = focused - 1;
      if (p.y >= size().y) next = focused + 1;
    }
  } while (mouseEvent(event, evMouseMove));
  // The loop ends with the last position found but not yet applied.
  focusItemNum(next);
  if (doubleClick && focused < range) selectItem(focused);
}

void ListViewer::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseDown) {
    trackMouse(event);
    clearEvent(event);
  } else if (event.what == evMouseWheel) {
    scrollBy(-kWheelLines * event.mouse.wheel);
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    const int h = size().y;
    int next;
    if (event.keyDown.charCode() == ' ') {
      // With no item to select, Space is left uncleared.
      if (focused >= range) return;
      selectItem(focused);
      next = focused;
    } else {
      switch (event.keyDown.keyCode) {
        case kb::kUp:
          next = focused - 1;
          break;
        case kb::kDown:
          next = focused + 1;
          break;
        case kb::kRight:
          // One column has nothing to the side, so Left and Right are left uncleared.
          if (numCols_ == 1) return;
          next = focused + h;
          break;
        case kb::kLeft:
          if (numCols_ == 1) return;
          next = focused - h;
          break;
        case kb::kPgDn:
          next = focused + h * numCols_;
          break;
        case kb::kPgUp:
          next = focused - h * numCols_;
          break;
        case kb::kHome:
          // Home and End stay within the items in sight; Ctrl+PgUp and Ctrl+PgDn go to the ends of
          // the list.
          next = topItem;
          break;
        case kb::kEnd:
          next = topItem + h * numCols_ - 1;
          break;
        case kb::kCtrlPgDn:
          next = range - 1;
          break;
        case kb::kCtrlPgUp:
          next = 0;
          break;
        default:
          return;
      }
    }
    focusItemNum(next);
    // focusItem draws before it moves the top item, so this second draw shows the scrolled rows.
    drawView();
    clearEvent(event);
  } else if (event.what == evBroadcast && (options & ofSelectable) != 0) {
    if (event.message.command == cmScrollBarClicked && event.message.infoPtr == vScrollBar_ &&
        vScrollBar_ != nullptr) {
      select();
    } else if (event.message.command == cmScrollBarChanged && vScrollBar_ != nullptr &&
               event.message.infoPtr == vScrollBar_) {
      focusItemNum(vScrollBar_->value());
      // The cast is made for other broadcasts too, so the command is tested before the pointer is
      // read.
      drawView();
    } else if (const auto* wheel = static_cast<const ScrollBarWheel*>(event.message.infoPtr);
               event.message.command == cmScrollBarWheel && wheel != nullptr &&
               vScrollBar_ != nullptr && wheel->bar == vScrollBar_) {
      scrollBy(-kWheelLines * wheel->notch);
      clearEvent(event);
    }
  }
}

void ListViewer::setState(uint16_t flags, bool enable) {
  // The base goes first, because draw() picks its colours from the flags it sets.
  View::setState(flags, enable);
  if ((flags & (sfSelected | sfActive | sfVisible | sfFocused)) != 0) drawView();
}

ListBox::ListBox(const Rect& bounds, int numCols, ScrollBar* vScrollBar)
    : ListViewer(bounds, numCols, vScrollBar) {}

void ListBox::newList(int count, TextSource text) {
  // Source and positions are set before setRange, which redraws and hands the focus to the bar.
  text_ = std::move(text);
  focused = 0;
  topItem = 0;
  setRange(count);
  if (range > 0) focusItem(0);
}

std::string ListBox::getText(int item, int maxChars) {
  if (!text_ || item < 0 || item >= range) return {};
  std::string s = text_(item);
  // A negative maxChars means no cut.
  if (maxChars >= 0 && static_cast<int>(s.size()) > maxChars)
    s.resize(static_cast<size_t>(maxChars));
  return s;
}

void ListBox::getData(std::span<uint8_t> record) {
  if (record.size() < 2) return;
  // Low byte first: item 300 is stored as 0x2C, 0x01.
  record[0] = static_cast<uint8_t>(focused & 0xFF);
  record[1] = static_cast<uint8_t>((focused >> 8) & 0xFF);
}

void ListBox::setData(std::span<const uint8_t> record) {
  if (record.size() < 2) return;
  // A number past the end lands on the last item; an empty list ignores it.
  focusItemNum(record[0] | record[1] << 8);
  drawView();
}

}  // namespace toolkit
