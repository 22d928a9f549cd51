// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing and key translation of the status line.
#include "platform/toolkit/status_line.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {

// Needs ofPreProcess because the keys must reach this view before the focused one; otherwise a
// dialog or editor holding the focus could take them first.
StatusLine::StatusLine(const Rect& bounds, std::vector<StatusItem> items)
    : View(bounds), items_(std::move(items)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
}

void StatusLine::setItems(std::vector<StatusItem> items) {
  // pressed_ points into items_, so it is dropped before the vector it refers to is replaced.
  pressed_ = nullptr;
  items_ = std::move(items);
  drawView();
}

// Only the first item has a label, so it alone is drawn and can be clicked; draw() and itemAt()
// pass over the others, which work by key alone.
std::vector<StatusItem> StatusLine::standardItems() {
  return {
      {"~Alt-X~ Exit", kb::kAltX, cmQuit}, {"", kb::kF10, cmMenu},
      {"", kb::kAltF3, cmClose},           {"", kb::kF5, cmZoom},
      {"", kb::kCtrlF5, cmResize},         {"", kb::kF6, cmNext},
      {"", kb::kShiftF6, cmPrev},
  };
}

void StatusLine::draw() {
  DrawBuffer b;
  const uint8_t normal = getColor(app_color::kMenuNormal);
  const uint8_t hot = getColor(app_color::kMenuHot);
  const uint8_t selected = getColor(app_color::kMenuSelected);
  const uint8_t selectedHot = getColor(app_color::kMenuSelectedHot);
  b.moveChar(0, ' ', normal, size().x);
  int x = 1;
  // Each label takes its own length plus a blank on either side. A label of 10 cells fills columns
  // 0 to 11 with its text from column 1, and the next label's text starts at column 13.
  // noticeColumn() and itemAt() repeat this sum, so the three must change together.
  for (const StatusItem& item : items_) {
    if (item.text.empty()) continue;
    const bool isPressed = &item == pressed_;
    const uint16_t attrs = isPressed ? (selectedHot << 8 | selected) : (hot << 8 | normal);
    b.moveChar(x - 1, ' ', static_cast<uint8_t>(attrs & 0xFF), cstrLen(item.text) + 2);
    b.moveCStr(x, item.text, attrs);
    x += cstrLen(item.text) + 2;
  }
  if (!notice_.empty()) {
    const uint8_t color =
        noticeTone_ == NoticeTone::kAttention ? getColor(app_color::kStatusAttention) : normal;
    const int column = noticeColumn();
    b.moveChar(column - 1, ' ', color, static_cast<int>(notice_.size()) + 2);
    b.moveStr(column, notice_, color);
  }
  writeLine(0, 0, size().x, 1, b);
}

int StatusLine::noticeColumn() const {
  int x = 1;
  for (const StatusItem& item : items_) {
    if (!item.text.empty()) x += cstrLen(item.text) + 2;
  }
  return x;
}

void StatusLine::setNotice(std::string text, NoticeTone tone) {
  if (text == notice_ && tone == noticeTone_) return;
  // A partial redraw is enough only while the colour stays and a notice is shown both before and
  // after; otherwise the blank before the text changes too.
  const bool onlyText = tone == noticeTone_ && !text.empty() && !notice_.empty();
  const std::string old = std::exchange(notice_, std::move(text));
  noticeTone_ = tone;
  if (!onlyText) {
    drawView();
    return;
  }
  // A level bar that moves, or a count that ticks, redraws its own cells only: from the
  // first character that changed to the last, and through the blank after the longer
  // text when the length changed.
  const size_t common = std::min(old.size(), notice_.size());
  size_t first = 0;
  while (first < common && old[first] == notice_[first]) ++first;
  // One past the longer text takes in its trailing blank. Going from "9" to "10" gives first 0 and
  // end 3: two digits and the blank.
  size_t end = std::max(old.size(), notice_.size()) + 1;
  // With equal lengths the blanks stay put, so the unchanged tail is trimmed as well: "RX 12" to
  // "RX 13" redraws only cell 4.
  if (old.size() == notice_.size()) {
    end = old.size();
    while (end > first && old[end - 1] == notice_[end - 1]) --end;
  }
  const int column = noticeColumn();
  drawPart({column + static_cast<int>(first), 0, column + static_cast<int>(end), 1});
}

// The ranges are half-open and touch, so the blanks around a label belong to it and no column
// matches two items.
const StatusItem* StatusLine::itemAt(int x) const {
  int left = 0;
  for (const StatusItem& item : items_) {
    if (item.text.empty()) continue;
    const int right = left + cstrLen(item.text) + 2;
    if (x >= left && x < right) return &item;
    left = right;
  }
  return nullptr;
}

void StatusLine::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseDown) {
    const StatusItem* hit = itemAt(makeLocal(event.mouse.where).x);
    pressed_ = hit;
    drawView();
    while (mouseEvent(event, evMouseMove)) {
      const Point p = makeLocal(event.mouse.where);
      // The highlight goes out while the pointer is off the item and comes back on return; sliding
      // onto another item never presses that one.
      pressed_ = (p.y == 0 && itemAt(p.x) == hit) ? hit : nullptr;
      drawView();
    }
    const Point p = makeLocal(event.mouse.where);
    // The release decides. When the session ends during the press, mouseEvent() reports
    // kOffScreen, which is not on this row, so no command is sent.
    const bool fire = hit != nullptr && p.y == 0 && itemAt(p.x) == hit;
    pressed_ = nullptr;
    drawView();
    clearEvent(event);
    // The command is queued as a new event, since the mouse event has been used up by the press.
    if (fire) putEvent(Event::command(hit->command));
  } else if (event.what == evKeyDown) {
    for (const StatusItem& item : items_) {
      if (item.keyCode == event.keyDown.keyCode) {
        // The key event is rewritten in place, so whoever handles it after this view sees the
        // command instead of the key. The first item with a matching key wins.
        event = Event::command(item.command);
        return;
      }
    }
  }
}

}  // namespace toolkit
