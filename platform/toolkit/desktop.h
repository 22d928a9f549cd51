// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop between the menu bar and the status line: a patterned background
// and the windows, front to back; F6 and Shift+F6 move between the windows.
#pragma once

#include "platform/toolkit/group.h"
#include "platform/toolkit/window.h"

namespace toolkit {

class Background : public View {
 public:
  Background(const Rect& bounds, uint8_t pattern);
  void draw() override;

 private:
  uint8_t pattern_;
};

class Desktop : public Group {
 public:
  explicit Desktop(const Rect& bounds);
  void handleEvent(Event& event) override;
  // The windows keep their size. One that would leave the desktop is centred again, and
  // so is one centred on insertion that the operator has not moved; the others stay.
  void changeBounds(const Rect& bounds) override;
  Background* background() const { return background_; }

 private:
  void keepWindowsInside();

  Background* background_;
};

}  // namespace toolkit
