// SPDX-License-Identifier: GPL-3.0-or-later
// The screen model every view draws into: cells of a CP437 character byte and a PC
// text attribute byte, and the interface of the device that shows them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/toolkit/geometry.h"

namespace toolkit {

// A PC text-mode cell. The attribute holds the background in the high nibble and
// the foreground in the low nibble (bit 3 of each: bright).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cells of a screen, and which of them were written since the damage was last
// cleared: per row, the columns from the leftmost to the rightmost cell written.
class ScreenBuffer {
 public:
  struct Span {
    int left = 0;
    int right = 0;  // exclusive
    bool empty() const { return right <= left; }
  };

  ScreenBuffer() = default;
  ScreenBuffer(int width, int height) { resize(width, height); }

  // Blank cells, all of them damaged.
  void resize(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<size_t>(width) * height, Cell{});
    damageAll();
  }
  int width() const { return width_; }
  int height() const { return height_; }
  // The cell, counted as damaged: it may be written through the reference.
  Cell& at(int x, int y) {
    damage(x, y, 1);
    return cells_[static_cast<size_t>(y) * width_ + x];
  }
  const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
  // The cell, not counted as damaged: whoever writes through it counts it with damage().
  Cell& cellAt(int x, int y) { return cells_[static_cast<size_t>(y) * width_ + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Counts `count` cells of row y from x as damaged.
  void damage(int x, int y, int count) {
    Span& s = damaged_[static_cast<size_t>(y)];
    if (s.empty()) {
      s = {x, x + count};
    } else {
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x + count);
    }
  }
  void damageAll() { damaged_.assign(static_cast<size_t>(height_), Span{0, width_}); }
  const Span& damaged(int y) const { return damaged_[static_cast<size_t>(y)]; }
  void clearDamage() { damaged_.assign(static_cast<size_t>(height_), Span{}); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
  std::vector<Span> damaged_;
};

struct CursorState {
  Point position;
  bool visible = false;
  bool insertMode = false;  // block cursor for overwrite, underline for insert
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The output device: a terminal, or a headless buffer in tests.
class Screen {
 public:
  virtual ~Screen() = default;
  // Current size in cells; follows a resize of the terminal.
  virtual Point size() const = 0;
  // Shows the buffer (of size()) and the cursor; only changed cells need to be sent,
  // and cells outside the buffer's damage have not changed since the last present().
  virtual void present(const ScreenBuffer& cells, const CursorState& cursor) = 0;
  // Forgets what the device shows, so that the next present() repaints everything.
  virtual void invalidate() {}
};

}  // namespace toolkit
