// SPDX-License-Identifier: GPL-3.0-or-later
// The SELECT TRANSMISSION MODE list: every catalogue mode, found by typing its first
// letters, chosen by Enter or a double click into the mode field that opened it.
#pragma once

#include <cstdint>
#include <string>

#include "database/keyed_collection.h"
#include "modes/mode_input_line.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/scroll_bar.h"

namespace pr2250 {

class ModeSelectList : public toolkit::ListBox {
 public:
  // `catalogue` holds the modes shown (none when null); `line` receives the chosen name.
  // Both are borrowed and must outlive the list.
  ModeSelectList(const toolkit::Rect& bounds, int numCols, toolkit::ScrollBar* vScrollBar,
                 const StringKeyCollection* catalogue, ModeInputLine* line);

  // Shows the catalogue and clears the search.
  void bindCatalogue();
  void handleEvent(toolkit::Event& event) override;
  // Takes over what was typed into the field as the search prefix: as much of it as
  // begins the focused name, so that typing on in the list extends it. A first letter
  // typed in the list that no name continues it with starts the search afresh instead.
  void continueSearch(const std::string& typed);

  int searchPos = 0;  // length of the search prefix; 0 after ordinary navigation
  ModeInputLine* linkedLine;

 private:
  void choose();
  void search(uint16_t keyCode);
  // Focuses the first mode that begins with `prefix` (searchPos characters of it); false,
  // with nothing changed, when no mode does.
  bool focusPrefix(const std::string& prefix);

  // The prefix is still the one taken over from the field: no key of the list's own has
  // changed it yet.
  bool seeded_ = false;
  const StringKeyCollection* catalogue_;
  // The text cursor stands after the search prefix on the focused row.
  void placeCursor();
};

}  // namespace pr2250
