// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing and updating the free-memory gadget.
#include "gadgets/heap_view.h"

#include <algorithm>
#include <limits>
#include <string>

#include "gadgets/gadget_layout.h"
#include "platform/system/heap.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {
namespace {

int32_t freeFigure() {
  return static_cast<int32_t>(
      std::clamp<int64_t>(platform::freeHeapBytes(), 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

HeapView::HeapView(const toolkit::Rect& bounds) : View(bounds) {}

void HeapView::draw() {
  const std::string figure = std::to_string(LastFree);
  const size_t width = static_cast<size_t>(size().x);
  // Right-aligned, so that the figure ends at the gadget's right edge.
  drawGadgetLine(*this,
                 std::string(width > figure.size() ? width - figure.size() : 0, ' ') + figure);
}

void HeapView::Update() {
  const int32_t figure = freeFigure();
  if (figure == LastFree) return;
  LastFree = figure;
  drawView();
}

}  // namespace pr2250
