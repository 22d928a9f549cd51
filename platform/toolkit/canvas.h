// SPDX-License-Identifier: GPL-3.0-or-later
// Composition of the screen: views are drawn back to front into a cell buffer,
// each clipped to itself and its owners, and the buffer remembers which view
// drew each cell so that the text cursor shows only where its view is visible.
#pragma once

#include <vector>

#include "platform/toolkit/geometry.h"
#include "platform/toolkit/screen.h"

namespace toolkit {

class View;

// Which view drew each cell of a screen buffer, kept between compositions so that a
// composition of some areas leaves the others' owners as they were.
using CellOwners = std::vector<const View*>;

class Canvas {
 public:
  // `owners` is sized to the buffer (and cleared) when it does not fit it.
  Canvas(ScreenBuffer& buffer, CellOwners& owners);

  // Draws `view` (and, if it is a group, its subviews) with its top-left corner
  // at `origin` in screen coordinates, clipped to `clip`.
  void paint(View& view, Point origin, const Rect& clip);
  // Darkens the cells of `area` (screen coordinates) that lie within `clip`.
  void shade(const Rect& area, const Rect& clip);

  // Writes cells for the view being painted; coordinates relative to it.
  void put(const View& view, int x, int y, const Cell* cells, int count);

  // Origin and clip of the view being painted (valid inside its draw()).
  Point origin() const { return origin_; }
  const Rect& clip() const { return clip_; }
  // The view that drew the cell last, or nullptr.
  const View* ownerAt(Point p) const;

 private:
  ScreenBuffer& buffer_;
  CellOwners& owners_;
  Point origin_;
  Rect clip_;
};

}  // namespace toolkit
