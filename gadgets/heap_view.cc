// Drawing and updating the free-memory gadget.
#include "gadgets/heap_view.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/system/heap.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {
namespace {

int32_t freeFigure() {
  return static_cast<int32_t>(
      std::clamp<int64_t>(platform::FreeHeapBytes(), 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

HeapView::HeapView(const toolkit::Rect& bounds) : View(bounds) {}

void HeapView::draw() {
  LastFree = freeFigure();
  const std::string text = std::to_string(LastFree);
  const int width = size().x;
  const uint8_t color = getColor(toolkit::app_color::kMenuNormal);
  toolkit::DrawBuffer b;
  b.moveChar(0, ' ', color, width);
  b.moveStr(std::max(0, width - static_cast<int>(text.size())), text, color);
  writeLine(0, 0, width, 1, b);
}

void HeapView::Update() {
  if (freeFigure() != LastFree) drawView();
}

}  // namespace pr2250
