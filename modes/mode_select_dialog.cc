// SPDX-License-Identifier: GPL-3.0-or-later
// The SELECT TRANSMISSION MODE dialog: its frame, scroll bar and list.
#include "modes/mode_select_dialog.h"

#include <algorithm>
#include <memory>

namespace pr2250 {

ModeSelectDialog::ModeSelectDialog(const StringKeyCollection* catalogue, ModeInputLine* line,
                                   int startIndex)
    : Dialog(kBounds, "SELECT TRANSMISSION MODE") {
  flags &= ~toolkit::wfClose;
  auto* bar = insert(std::make_unique<toolkit::ScrollBar>(toolkit::Rect{1, 1, 1, 1}));
  auto list = std::make_unique<ModeSelectList>(toolkit::Rect{1, 1, 33, 7}, 1, bar, catalogue, line);
  list->bindCatalogue();
  if (list->range > 0) {
    // Past the last mode the last one stands focused.
    const int start = std::clamp(startIndex, 0, list->range - 1);
    list->topItem = start > 0 ? start - 1 : start;
    list->focusItem(start);
  }
  if (line != nullptr) list->continueSearch(line->text);
  list_ = insert(std::move(list));
  list_->select();
}

}  // namespace pr2250
