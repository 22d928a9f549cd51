// SPDX-License-Identifier: GPL-3.0-or-later
// Points and rectangles in character cells, as every view and window uses them.
#pragma once

#include <algorithm>

namespace toolkit {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

// Left, top, right, bottom; right and bottom are exclusive. Relative to the owner
// unless a function says otherwise.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  Point topLeft() const { return {left, top}; }
  Point size() const { return {width(), height()}; }
  bool empty() const { return left >= right || top >= bottom; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  Rect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Rect grown(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  Rect intersected(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    if (r.empty()) return {};
    return r;
  }
};

}  // namespace toolkit
