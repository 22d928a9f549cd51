// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar on the top row: items with ~X~ hot letters, each a command sent at
// once or a submenu that drops down. Alt+letter, F10 and the mouse choose them.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

struct MenuItem {
  std::string text;  // ~-marked; a second ~...~ pair highlights more of it
  uint16_t command = 0;
  uint16_t keyCode = 0;
  uint16_t helpCtx = 0;
  std::vector<MenuItem> submenu;  // empty: a command item
};

class MenuBar : public View {
 public:
  MenuBar(const Rect& bounds, std::vector<MenuItem> items);

  void draw() override;
  void handleEvent(Event& event) override;
  const std::vector<MenuItem>& items() const { return items_; }
  // The item highlighted while the bar is being used from the keyboard, or -1.
  int selected() const { return selected_; }

 private:
  int itemAt(int x) const;
  int itemLeft(int index) const;
  int findHot(uint8_t letter) const;
  // Chooses item `index`: sends its command or runs its submenu. Returns false
  // when the bar should stay in keyboard mode (submenu left with Esc).
  bool choose(int index);
  // F10: the bar is used from the keyboard until an item is chosen or Esc.
  void runKeyboardMode();
  // Runs a drop-down submenu; returns the key that left it towards the bar
  // (Left, Right, Esc) or 0 when a command was chosen.
  uint16_t runSubmenu(int index);

  std::vector<MenuItem> items_;
  int selected_ = -1;
};

}  // namespace toolkit
