// SPDX-License-Identifier: GPL-3.0-or-later
// The free-memory gadget: the number of free heap bytes, right-aligned in one row.
#pragma once

#include <cstdint>

#include "platform/toolkit/view.h"

namespace pr2250 {

class HeapView : public toolkit::View {
 public:
  explicit HeapView(const toolkit::Rect& bounds);

  // Draws the figure Update() took last, in colour 2 of the owner's palette.
  void draw() override;
  // Takes the free-memory figure, at this one point of the idle call, and asks for a
  // redraw only when it differs from the one shown. The figure is not taken while
  // drawing, whose own allocations would make every figure differ from the last.
  // Cheap enough for every idle call.
  void Update();

  int32_t lastFree() const { return LastFree; }

 private:
  int32_t LastFree = 0;  // the figure Update() took last, the one shown
};

}  // namespace pr2250
