// SPDX-License-Identifier: GPL-3.0-or-later
// The find field's line and its Enter.
#include "database_window/find_field.h"

#include <utility>

#include "platform/toolkit/keys.h"

namespace pr2250 {

FindField::FindField(const toolkit::Rect& bounds, const std::string& query, Search search)
    : Dialog(bounds, "Find"), search_(std::move(search)) {
  flags &= static_cast<uint8_t>(~toolkit::wfClose);
  const toolkit::Point size = bounds.size();
  // The line keeps two columns free on either side: in a field 38 wide it spans columns 2 to 35 of
  // the middle row.
  line_ =
      insert(std::make_unique<toolkit::InputLine>(toolkit::Rect{2, 1, size.x - 2, 2}, kMaxQuery));
  line_->setText(query);
  line_->selectAll(true);
  selectNext(false);
}

void FindField::handleEvent(toolkit::Event& event) {
  if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kEnter) {
    // Enter is used up here, before Dialog::handleEvent could act on it, so the field stays open
    // for the next search.
    clearEvent(event);
    if (search_) search_(line_->text);
    line_->selectAll(true);
    return;
  }
  Dialog::handleEvent(event);
}

void RunFindField(toolkit::View& window, const std::string& query, FindField::Search search) {
  toolkit::Group* desktop = window.owner();
  if (desktop == nullptr) return;
  // For a window of 40 x 23 at the origin the field covers columns 1 to 38 and rows 19 to 21,
  // which leaves the window's bottom row visible.
  const toolkit::Rect bounds = window.getBounds();
  auto field = std::make_unique<FindField>(
      toolkit::Rect{bounds.left + 1, bounds.bottom - 4, bounds.right - 1, bounds.bottom - 1}, query,
      std::move(search));
  desktop->execView(field);
}

}  // namespace pr2250
