// SPDX-License-Identifier: GPL-3.0-or-later
// A label in a dialog: a text with an optional ~X~ hot letter, linked to the
// control it names. A click on it or Alt+letter focuses that control, and it is
// highlighted while the control has the focus.
#pragma once

#include <string>

#include "platform/toolkit/view.h"

namespace toolkit {

class Label : public View {
 public:
  // `link` is borrowed: it must belong to the same group and outlive the label
  // (insert the label after it, as dialogs do). It may be nullptr.
  Label(const Rect& bounds, std::string text, View* link);

  void draw() override;
  void handleEvent(Event& event) override;

  View* link() const { return link_; }
  const std::string& text() const { return text_; }
  // True while the linked control has the focus.
  bool light() const;

 protected:
  // Focuses the linked control unless it is hidden, disabled or not selectable;
  // false when it could not.
  virtual bool focusLink();

 private:
  std::string text_;
  View* link_;
};

}  // namespace toolkit
