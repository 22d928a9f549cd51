// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar's drawing, hot letters, keyboard mode and drop-down submenus.
#include "platform/toolkit/menu_bar.h"

#include <algorithm>
#include <memory>

#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {

// Draws a one-row bar and runs its choices in nested event loops. A click or Alt+letter goes from
// handleEvent straight to choose, while cmMenu enters runKeyboardMode, which calls choose itself.
// choose either posts the item's command or calls runSubmenu, which shows a MenuBox and reads
// events for it until a row is picked or the box is left. Commands are queued with putEvent, so
// they are handled after these loops have returned. selected_ is the highlight they share, with -1
// for none.
uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// The drop-down box of a submenu; the bar runs its keys.
class MenuBox : public View {
 public:
  // The items are held by reference and must outlive the box; runSubmenu passes a submenu stored
  // in the bar and destroys the box before it returns.
  MenuBox(const Rect& bounds, const std::vector<MenuItem>& items) : View(bounds), items_(items) {}
  void draw() override {
    // The hot letter's colour is in the high byte and the normal one in the low byte, so the casts
    // to uint8_t pick the normal colour.
    const uint16_t normal = static_cast<uint16_t>(getColor(app_color::kMenuHot) << 8 |
                                                  getColor(app_color::kMenuNormal));
    const uint16_t chosen = static_cast<uint16_t>(getColor(app_color::kMenuSelectedHot) << 8 |
                                                  getColor(app_color::kMenuSelected));
    const int w = size().x;
    DrawBuffer b;
    b.moveChar(0, 0xC4, static_cast<uint8_t>(normal), w);
    b.putChar(0, 0xDA);
    b.putChar(w - 1, 0xBF);
    writeLine(0, 0, w, 1, b);
    for (size_t i = 0; i < items_.size(); ++i) {
      const uint16_t attrs = static_cast<int>(i) == selected ? chosen : normal;
      DrawBuffer row;
      row.moveChar(0, ' ', static_cast<uint8_t>(normal), w);
      row.putChar(0, 0xB3);
      row.putChar(w - 1, 0xB3);
      // The highlight covers the cells between the borders, which keep the normal colour.
      row.moveChar(1, ' ', static_cast<uint8_t>(attrs), w - 2);
      row.moveCStr(2, items_[i].text, attrs);
      writeLine(0, static_cast<int>(i) + 1, w, 1, row);
    }
    DrawBuffer bottom;
    bottom.moveChar(0, 0xC4, static_cast<uint8_t>(normal), w);
    bottom.putChar(0, 0xC0);
    bottom.putChar(w - 1, 0xD9);
    writeLine(0, size().y - 1, w, 1, bottom);
  }
  int selected = 0;

 private:
  const std::vector<MenuItem>& items_;
};

}  // namespace

MenuBar::MenuBar(const Rect& bounds, std::vector<MenuItem> items)
    : View(bounds), items_(std::move(items)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
}

// Gives the column where the text starts; an item takes its text and a blank on both sides, so
// texts of 4 cells start at 1, 7 and 13.
int MenuBar::itemLeft(int index) const {
  int x = 1;
  for (int i = 0; i < index; ++i) x += cstrLen(items_[i].text) + 2;
  return x;
}

int MenuBar::itemAt(int x) const {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    // The blanks belong to the item, so the hit areas match the cells draw() highlights and leave
    // no gaps: 0 to 5, then 6 to 11 for texts of 4 cells.
    const int left = itemLeft(i) - 1;
    if (x >= left && x < left + cstrLen(items_[i].text) + 2) return i;
  }
  return -1;
}

int MenuBar::findHot(uint8_t letter) const {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    // Zero means the key gave no letter and matches nothing; of equal hot letters the first item
    // wins.
    if (letter != 0 && hotKey(items_[i].text) == upper(letter)) return i;
  }
  return -1;
}

void MenuBar::draw() {
  const uint16_t normal =
      static_cast<uint16_t>(getColor(app_color::kMenuHot) << 8 | getColor(app_color::kMenuNormal));
  const uint16_t chosen = static_cast<uint16_t>(getColor(app_color::kMenuSelectedHot) << 8 |
                                                getColor(app_color::kMenuSelected));
  DrawBuffer b;
  b.moveChar(0, ' ', static_cast<uint8_t>(normal), size().x);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const uint16_t attrs = i == selected_ ? chosen : normal;
    const int x = itemLeft(i);
    b.moveChar(x - 1, ' ', static_cast<uint8_t>(attrs), cstrLen(items_[i].text) + 2);
    b.moveCStr(x, items_[i].text, attrs);
  }
  writeLine(0, 0, size().x, 1, b);
}

bool MenuBar::choose(int index) {
  const MenuItem& item = items_[index];
  if (item.submenu.empty()) {
    putEvent(Event::command(item.command));
    return true;
  }
  selected_ = index;
  drawView();
  const uint16_t leftBy = runSubmenu(index);
  if (leftBy == 0) return true;
  if (leftBy == kb::kLeft || leftBy == kb::kRight) {
    const int n = static_cast<int>(items_.size());
    // The neighbour is highlighted but its submenu is not opened. Adding n - 1 steps left without
    // going negative: from 0 of 3 items, (0 + 2) % 3 is 2.
    selected_ = (index + (leftBy == kb::kRight ? 1 : n - 1)) % n;
    drawView();
  }
  return false;
}

uint16_t MenuBar::runSubmenu(int index) {
  const std::vector<MenuItem>& sub = items_[index].submenu;
  int width = 0;
  for (const MenuItem& m : sub) width = std::max(width, cstrLen(m.text));
  // Global, because the box goes into the outermost group and not the bar's own; row 1 is just
  // below the bar.
  const Point at = makeGlobal({itemLeft(index) - 1, 1});
  // Four extra columns hold the borders and a blank on each side, two extra rows the top and
  // bottom: 3 items with a longest text of 6 make a box of 10 by 5.
  auto box = std::make_unique<MenuBox>(
      Rect{at.x, at.y, at.x + width + 4, at.y + static_cast<int>(sub.size()) + 2}, sub);
  Group* root = owner();
  while (root != nullptr && root->owner() != nullptr) root = root->owner();
  if (root == nullptr) return kb::kEsc;
  MenuBox* b = root->insert(std::move(box));
  // Stays Esc for a click that picks no row and for termination, which the keyboard loop then
  // checks for itself.
  uint16_t result = kb::kEsc;
  for (;;) {
    Event event;
    getEvent(event);
    if (terminationRequested()) break;
    if (event.what == evMouseDown) {
      const Point p = b->makeLocal(event.mouse.where);
      // Row 0 is the frame, so item i is on row i + 1.
      if (p.y >= 1 && p.y <= static_cast<int>(sub.size()) && b->getExtent().contains(p)) {
        putEvent(Event::command(sub[p.y - 1].command));
        result = 0;
      }
      break;
    }
    if (event.what != evKeyDown) continue;
    const uint16_t key = event.keyDown.keyCode;
    const int n = static_cast<int>(sub.size());
    // choose comes here only for a submenu with items, so n is not zero.
    if (key == kb::kUp) b->selected = (b->selected + n - 1) % n;
    if (key == kb::kDown) b->selected = (b->selected + 1) % n;
    b->drawView();
    if (key == kb::kEsc || key == kb::kLeft || key == kb::kRight) {
      result = key;
      break;
    }
    // Enter takes the highlighted row and skips the search below; other keys pick by hot letter,
    // with or without Alt.
    int chosen = key == kb::kEnter ? b->selected : -1;
    const uint8_t letter = event.keyDown.charCode() != 0 ? event.keyDown.charCode() : altChar(key);
    for (int i = 0; i < n && chosen < 0; ++i) {
      if (letter != 0 && hotKey(sub[i].text) == upper(letter)) chosen = i;
    }
    if (chosen >= 0) {
      putEvent(Event::command(sub[chosen].command));
      result = 0;
      break;
    }
  }
  // Every way out of the loop passes here, so the box does not stay in the root group.
  root->destroy(b);
  return result;
}

void MenuBar::runKeyboardMode() {
  // The arrow keys take a remainder by the item count, so an empty bar must not enter the loop.
  if (items_.empty()) return;
  selected_ = 0;
  drawView();
  for (;;) {
    Event event;
    getEvent(event);
    if (terminationRequested()) break;
    if (event.what == evMouseDown) {
      const Point p = makeLocal(event.mouse.where);
      const int hit = p.y == 0 ? itemAt(p.x) : -1;
      // A click on an item ends the mode only when choose says so; a click off the items ends it
      // at once.
      if (hit >= 0 && choose(hit)) break;
      if (hit < 0) break;
      continue;
    }
    if (event.what != evKeyDown) continue;
    const uint16_t key = event.keyDown.keyCode;
    const int n = static_cast<int>(items_.size());
    if (key == kb::kEsc || key == kb::kF10) break;
    if (key == kb::kLeft) selected_ = (selected_ + n - 1) % n;
    if (key == kb::kRight) selected_ = (selected_ + 1) % n;
    drawView();
    int chosen = (key == kb::kEnter || key == kb::kDown) ? selected_ : -1;
    if (chosen < 0) {
      // Plain letters count here, whereas handleEvent reacts to Alt+letter alone and leaves typing
      // to other views.
      const uint8_t c = event.keyDown.charCode();
      chosen = findHot(c != 0 ? c : altChar(key));
    }
    if (chosen >= 0 && choose(chosen)) break;
  }
  selected_ = -1;
  drawView();
}

void MenuBar::handleEvent(Event& event) {
  View::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      const int hit = itemAt(makeLocal(event.mouse.where).x);
      // Cleared before the drag loop, which fills the same event again.
      clearEvent(event);
      if (hit < 0) break;
      selected_ = hit;
      drawView();
      while (mouseEvent(event, evMouseMove)) {
      }
      const Point p = makeLocal(event.mouse.where);
      selected_ = -1;
      drawView();
      // The choice is made on release and needs the pointer on the item that was pressed, so
      // dragging off it cancels.
      if (p.y == 0 && itemAt(p.x) == hit) choose(hit);
      break;
    }
    case evKeyDown: {
      const int hit = findHot(altChar(event.keyDown.keyCode));
      if (hit >= 0) {
        clearEvent(event);
        choose(hit);
      }
      break;
    }
    case evCommand:
      if (event.message.command == cmMenu) {
        // Cleared first, because the keyboard mode runs its own event loop before this returns.
        clearEvent(event);
        runKeyboardMode();
      }
      break;
    default:
      break;
  }
}

}  // namespace toolkit
