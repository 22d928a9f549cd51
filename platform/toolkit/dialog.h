// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog windows: grey, movable, Esc cancels, Enter presses the default button,
// and OK, Cancel, Yes and No end a modal run.
#pragma once

#include "platform/toolkit/window.h"

namespace toolkit {

class Dialog : public Window {
 public:
  Dialog(const Rect& bounds, std::string title);

  void handleEvent(Event& event) override;
  // Cancel is always allowed; every other command asks the controls.
  bool valid(uint16_t command) override;
  Palette getPalette() const override;
};

}  // namespace toolkit
