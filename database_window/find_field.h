// SPDX-License-Identifier: GPL-3.0-or-later
// FindField: the one-line find field the database and HEARD windows open with Ctrl+F. Enter asks
// for the next entry matching the text and keeps the field open; Esc closes it.
#pragma once

#include <functional>
#include <string>

#include "platform/toolkit/dialog.h"
#include "platform/toolkit/input_line.h"

namespace pr2250 {

class FindField : public toolkit::Dialog {
 public:
  // Called with the field's text (CP437) at every Enter.
  using Search = std::function<void(const std::string& query)>;

  static constexpr int kMaxQuery = 40;

  // A field of one line within `bounds` (three rows: frame, line, frame), holding
  // `query` all selected, so that typing replaces it and Enter repeats it.
  FindField(const toolkit::Rect& bounds, const std::string& query, Search search);

  void handleEvent(toolkit::Event& event) override;

  toolkit::InputLine* line() const { return line_; }

 private:
  toolkit::InputLine* line_ = nullptr;
  Search search_;
};

// Runs a find field over the foot of `window`, in the window's owner, until Esc.
void RunFindField(toolkit::View& window, const std::string& query, FindField::Search search);

}  // namespace pr2250
