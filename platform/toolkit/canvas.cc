// SPDX-License-Identifier: GPL-3.0-or-later
// Back-to-front composition into the screen buffer.
#include "platform/toolkit/canvas.h"

#include <algorithm>

#include "platform/toolkit/view.h"

namespace toolkit {

namespace {
// Views are composed by copying their cells into the screen buffer and noting the drawing view for
// each cell in the owner table. paint() sets the origin and clip that put() works with and then
// runs draw(). A group's draw() calls paint() again for its subviews, so both are saved and
// restored at each level. Later writes replace earlier ones in the buffer and the table alike,
// which is why the back must be painted first.
constexpr uint8_t kShadowAttr = 0x08;
}

Canvas::Canvas(ScreenBuffer& buffer, CellOwners& owners)
    : buffer_(buffer), owners_(owners), clip_{0, 0, buffer.width(), buffer.height()} {
  const size_t cells = static_cast<size_t>(buffer.width()) * buffer.height();
  if (owners_.size() != cells) owners_.assign(cells, nullptr);
}

void Canvas::paint(View& view, Point origin, const Rect& clip) {
  const Point savedOrigin = origin_;
  const Rect savedClip = clip_;
  Canvas* savedCanvas = view.canvas_;
  origin_ = origin;
  const Rect own{origin.x, origin.y, origin.x + view.size().x, origin.y + view.size().y};
  clip_ = own.intersected(clip).intersected({0, 0, buffer_.width(), buffer_.height()});
  if (!clip_.empty()) {
    view.canvas_ = this;
    view.draw();
    view.canvas_ = savedCanvas;
  }
  origin_ = savedOrigin;
  clip_ = savedClip;
}

void Canvas::shade(const Rect& area, const Rect& clip) {
  const Rect r = area.intersected(clip).intersected({0, 0, buffer_.width(), buffer_.height()});
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      buffer_.at(x, y).attr = kShadowAttr;
      // The character stays, but a shaded cell loses its owner, so ownerAt() gives nullptr there.
      owners_[static_cast<size_t>(y) * buffer_.width() + x] = nullptr;
    }
  }
}

void Canvas::put(const View& view, int x, int y, const Cell* cells, int count) {
  const int sy = origin_.y + y;
  if (sy < clip_.top || sy >= clip_.bottom) return;
  const int first = std::max(origin_.x + x, clip_.left);
  const int end = std::min(origin_.x + x + count, clip_.right);
  if (first >= end) return;
  buffer_.damage(first, sy, end - first);
  // Skips what the clip cuts off on the left: with origin 10, x -2 and a clip from 10, copying
  // starts at cells[2].
  const Cell* from = cells + (first - origin_.x - x);
  std::copy(from, from + (end - first), &buffer_.cellAt(first, sy));
  const size_t row = static_cast<size_t>(sy) * buffer_.width();
  std::fill(owners_.begin() + static_cast<std::ptrdiff_t>(row + first),
            owners_.begin() + static_cast<std::ptrdiff_t>(row + end), &view);
}

const View* Canvas::ownerAt(Point p) const {
  if (!buffer_.inside(p.x, p.y)) return nullptr;
  return owners_[static_cast<size_t>(p.y) * buffer_.width() + p.x];
}

}  // namespace toolkit
