// SPDX-License-Identifier: GPL-3.0-or-later
// A row of cells that a view composes before writing it to the screen. It grows to
// whatever column is written, so that a view draws whole on a terminal of any width.
#pragma once

#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/toolkit/screen.h"

namespace toolkit {

class DrawBuffer {
 public:
  // Writes `count` copies from `indent`; a zero character or attribute leaves
  // that part of the cells as it was.
  void moveChar(int indent, uint8_t ch, uint8_t attr, int count);
  // Writes the bytes of `text`; returns the number of cells written.
  int moveStr(int indent, std::string_view text, uint8_t attr, int maxWidth = INT_MAX);
  // Writes `text` in which each '~' switches between the low byte of `attrs`
  // (normal) and the high byte (highlighted); returns the number of cells written.
  int moveCStr(int indent, std::string_view text, uint16_t attrs);
  void moveBuf(int indent, const Cell* cells, int count);
  void putAttribute(int indent, uint8_t attr);
  void putChar(int indent, uint8_t ch);

  // The first `width` cells; those never written are blank cells.
  const Cell* row(int width) const;

 private:
  Cell& at(int i);
  // Grows the row to hold cell `end - 1`.
  void reach(int end);

  // Unwritten cells are blanks, so growing the row on a read changes nothing seen.
  mutable std::vector<Cell> cells_;
};

// The number of cells a ~-marked text takes.
int cstrLen(std::string_view text);
// The hot letter of a ~-marked text (the first highlighted character), or 0.
uint8_t hotKey(std::string_view text);

}  // namespace toolkit
