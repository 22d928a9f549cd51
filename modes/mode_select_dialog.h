// SPDX-License-Identifier: GPL-3.0-or-later
// The SELECT TRANSMISSION MODE dialog: the mode list, opened from a mode field at the
// mode typed so far.
#pragma once

#include "modes/mode_input_line.h"
#include "modes/mode_select_list.h"
#include "platform/toolkit/dialog.h"

namespace pr2250 {

class ModeSelectDialog : public toolkit::Dialog {
 public:
  // The catalogue with `startIndex` focused and the mode before it on the top row; a
  // start past the last mode focuses the last. The search goes on from the line's text.
  // Run it modally; it ends as cancelled after a choice or Esc. `catalogue` (none when
  // null) and `line` are borrowed and must outlive the dialog.
  ModeSelectDialog(const StringKeyCollection* catalogue, ModeInputLine* line, int startIndex);

  ModeSelectList* list() const { return list_; }

  static constexpr toolkit::Rect kBounds{22, 9, 56, 17};

 private:
  ModeSelectList* list_;
};

}  // namespace pr2250
