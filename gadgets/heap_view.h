// The free-memory gadget: the number of free heap bytes, right-aligned in one row.
#pragma once

#include <cstdint>

#include "platform/toolkit/view.h"

namespace pr2250 {

class HeapView : public toolkit::View {
 public:
  explicit HeapView(const toolkit::Rect& bounds);

  // Takes the figure now, stores it as the one shown and draws it in colour 2 of
  // the owner's palette.
  void draw() override;
  // Asks for a redraw only when the figure differs from the one drawn last; cheap
  // enough for every idle call.
  void Update();

  int32_t lastFree() const { return LastFree; }

 private:
  int32_t LastFree = 0;  // the figure drawn last
};

}  // namespace pr2250
