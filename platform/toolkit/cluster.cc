// SPDX-License-Identifier: GPL-3.0-or-later
// Cluster layout in columns, drawing, keys and mouse; radio and check marking.
#include "platform/toolkit/cluster.h"

#include <algorithm>

#include "platform/toolkit/draw_buffer.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {
// Lays out a list of labelled boxes in columns, filled from top to bottom, and keeps the choice in
// value and the cursor item in sel. Keys and clicks set sel, call movedTo() or press() for the
// kind of cluster, and finish with changed(), which redraws. Radio buttons store an item's index
// in value, check boxes one bit per item.
constexpr uint8_t kRadioMark = 0x07;
constexpr uint8_t kCheckMark = 'X';
}  // namespace

Cluster::Cluster(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), items_(std::move(items)) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  showCursor();
}

int Cluster::row(int item) const { return size().y > 0 ? item % size().y : 0; }

int Cluster::column(int item) const {
  const int h = std::max(size().y, 1);
  if (item < h) return 0;
  // Each column is as wide as its longest item plus the box and a gap.
  int width = 0;
  // Starts at -6 so that the first column lands on 0. With height 2 and items 5, 3 and 4
  // characters long, item 2 gets 0 + 5 + 6 = 11.
  int col = -6;
  for (int i = 0; i <= item; ++i) {
    if (i % h == 0) {
      col += width + 6;
      width = 0;
    }
    // drawBox() also asks for the column after the last one, so the index may lie past the items.
    if (i < count()) width = std::max(width, cstrLen(items_[static_cast<size_t>(i)]));
  }
  return col;
}

int Cluster::findSel(Point p) const {
  if (!getExtent().contains(p)) return -1;
  const int h = std::max(size().y, 1);
  int i = 0;
  while (i + h < count() && p.x >= column(i + h)) i += h;
  // The last column may be partly filled; a click below its last item gives -1.
  const int s = i + p.y;
  return s < count() ? s : -1;
}

void Cluster::drawBox(std::string_view icon, uint8_t marker) {
  const bool disabled = getState(sfDisabled);
  const uint16_t normal =
      disabled ? getColor2(dialog_color::kClusterDisabled << 8 | dialog_color::kClusterDisabled)
               : getColor2(dialog_color::kClusterHot << 8 | dialog_color::kClusterNormal);
  const uint16_t selected =
      getColor2(dialog_color::kClusterHot << 8 | dialog_color::kClusterSelected);
  const int h = size().y;
  // Rounds up, so 5 items at height 2 make 3 columns.
  const int columns = h > 0 ? (count() + h - 1) / h : 0;
  for (int y = 0; y < h; ++y) {
    DrawBuffer b;
    b.moveChar(0, ' ', static_cast<uint8_t>(normal & 0xFF), size().x);
    for (int c = 0; c < columns; ++c) {
      const int item = c * h + y;
      if (item >= count()) continue;
      const int col = column(item);
      if (col >= size().x) continue;
      const uint16_t colors = (item == sel && focused() && !disabled) ? selected : normal;
      const uint8_t attr = static_cast<uint8_t>(colors & 0xFF);
      b.moveChar(col, ' ', attr, column(item + h) - col);
      b.moveStr(col, icon, attr);
      // Position 2 is the blank between the brackets of the five-character icon; the cursor is put
      // there too.
      if (mark(item)) b.putChar(col + 2, marker);
      b.moveCStr(col + static_cast<int>(icon.size()), items_[static_cast<size_t>(item)], colors);
    }
    writeLine(0, y, size().x, 1, b);
  }
  const Point at{column(sel) + 2, row(sel)};
  if (cursor() != at) setCursor(at.x, at.y);
}

void Cluster::draw() { drawBox(" [ ] ", kCheckMark); }

void Cluster::movedTo(int) {}

void Cluster::changed() { drawView(); }

bool Cluster::handleKey(const Event& event) {
  const uint16_t key = event.keyDown.keyCode;
  const int n = count();
  if (n == 0) return false;
  const int h = std::max(size().y, 1);
  if (focused()) {
    int next = -1;
    switch (key) {
      case kb::kUp:
        next = sel > 0 ? sel - 1 : n - 1;
        break;
      case kb::kDown:
        next = sel + 1 < n ? sel + 1 : 0;
        break;
      case kb::kRight:
        next = sel + h;
        if (next >= n) {
          // Past the last column it goes on at the left, one row down. With 5 items at height 2,
          // Right leads from item 3 to item 0 and from item 4 to item 1.
          next = (sel + 1) % h;
          if (next >= n) next = 0;
        }
        break;
      case kb::kLeft:
        if (sel > 0) {
          next = sel - h;
          if (next < 0) {
            // The reverse step: with the same 5 items, Left from item 1 gives next = -1, then 6 -
            // 1 - 1 = 4, the last column one row up. An empty place there falls back to the last
            // item.
            next = ((n + h - 1) / h) * h + next - 1;
            if (next >= n) next = n - 1;
          }
        } else {
          next = n - 1;
        }
        break;
      default:
        break;
    }
    if (next >= 0) {
      sel = next;
      movedTo(sel);
      changed();
      return true;
    }
  }
  for (int i = 0; i < n; ++i) {
    const uint8_t c = hotKey(items_[static_cast<size_t>(i)]);
    if (c == 0) continue;
    const uint8_t typed = event.keyDown.charCode();
    // A letter without Alt counts only with the focus, so it is not taken from a control the user
    // is typing in. Setting 0x20 gives the small form of an ASCII capital.
    const bool plain = focused() && typed != 0 && (typed == c || typed == (c | 0x20));
    if (key == altCode(c) || plain) {
      select();
      sel = i;
      movedTo(sel);
      press(sel);
      changed();
      return true;
    }
  }
  if (focused() && event.keyDown.charCode() == ' ') {
    press(sel);
    changed();
    return true;
  }
  return false;
}

void Cluster::handleEvent(Event& event) {
  View::handleEvent(event);
  if (getState(sfDisabled)) return;
  if (event.what == evMouseDown) {
    const int hit = findSel(makeLocal(event.mouse.where));
    if (hit >= 0) sel = hit;
    changed();
    while (mouseEvent(event, evMouseMove)) {
    }
    // The press counts only if the button is released on the item where it went down.
    if (hit >= 0 && findSel(makeLocal(event.mouse.where)) == hit) {
      press(sel);
      changed();
    }
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    if (handleKey(event)) clearEvent(event);
  }
}

void Cluster::getData(std::span<uint8_t> record) {
  if (record.size() < 2) return;
  // Low byte first, so 0x0102 is stored as 02 01; setData() reads the same order.
  record[0] = static_cast<uint8_t>(value & 0xFF);
  record[1] = static_cast<uint8_t>(value >> 8);
}

void Cluster::setData(std::span<const uint8_t> record) {
  if (record.size() < 2) return;
  value = static_cast<uint16_t>(record[0] | record[1] << 8);
  drawView();
}

void RadioButtons::draw() { drawBox(" ( ) ", kRadioMark); }
bool RadioButtons::mark(int item) const { return item == value; }
void RadioButtons::press(int item) { value = static_cast<uint16_t>(item); }
// Moving the cursor already chooses the item, so the mark follows the arrow keys.
void RadioButtons::movedTo(int item) { value = static_cast<uint16_t>(item); }

void RadioButtons::setData(std::span<const uint8_t> record) {
  Cluster::setData(record);
  // A value beyond the items puts the cursor on the first one but is itself kept, so no item is
  // marked.
  sel = value < count() ? value : 0;
}

void CheckBoxes::draw() { drawBox(" [ ] ", kCheckMark); }
// value has 16 bits, so later items have none and show no mark. A value of 5 marks items 0 and 2.
bool CheckBoxes::mark(int item) const { return item < 16 && (value & (1u << item)) != 0; }
void CheckBoxes::press(int item) {
  if (item < 16) value = static_cast<uint16_t>(value ^ (1u << item));
}

}  // namespace toolkit
