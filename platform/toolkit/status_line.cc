// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing and key translation of the status line.
#include "platform/toolkit/status_line.h"

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {

// Paints the labelled items and the notice on one row and turns key presses and clicks into
// commands. draw, itemAt and noticeColumn each walk the items with the same widths, label length
// plus two blanks, so a change to one must be made in all three. A key press is rewritten into its
// command on the spot, while a click is followed until the release and then queues its command.
StatusLine::StatusLine(const Rect& bounds, std::vector<StatusItem> items)
    : View(bounds), items_(std::move(items)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
}

// Items with an empty text take no cells and cannot be clicked; they only match their key.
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
  for (const StatusItem& item : items_) {
    if (item.text.empty()) continue;
    // Compares addresses: pressed_ points into items_, so the vector must not change while a press
    // is being followed.
    const bool isPressed = &item == pressed_;
    // The high byte colours the marked part of the label and the low byte the rest.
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
  // Lets a caller set the same notice repeatedly without causing redraws.
  if (text == notice_ && tone == noticeTone_) return;
  notice_ = std::move(text);
  noticeTone_ = tone;
  drawView();
}

// Item ranges touch without gaps: a label of 10 cells owns columns 0 to 11, and the next item
// starts at 12.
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
      // The highlight goes out when the mouse leaves the pressed item and returns when it comes
      // back.
      pressed_ = (p.y == 0 && itemAt(p.x) == hit) ? hit : nullptr;
      drawView();
    }
    const Point p = makeLocal(event.mouse.where);
    // A press on no item must be ruled out first, as itemAt also returns nullptr beside the items
    // and would then equal hit.
    const bool fire = hit != nullptr && p.y == 0 && itemAt(p.x) == hit;
    pressed_ = nullptr;
    drawView();
    clearEvent(event);
    if (fire) putEvent(Event::command(hit->command));
  } else if (event.what == evKeyDown) {
    for (const StatusItem& item : items_) {
      if (item.keyCode == event.keyDown.keyCode) {
        // The event is not cleared, so whoever handles it next sees the command in place of the
        // key.
        event = Event::command(item.command);
        return;
      }
    }
  }
}

}  // namespace toolkit
