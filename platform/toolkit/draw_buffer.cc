// SPDX-License-Identifier: GPL-3.0-or-later
// Composition of cell rows, including ~-marked texts with a highlighted part.
#include "platform/toolkit/draw_buffer.h"

#include <algorithm>

namespace toolkit {

// Text and fills are written into a row of cells that grows on demand, while columns left of 0 are
// dropped. Writers of several cells call reach() with their end first, so that the row grows once
// and not cell by cell. at() grows it for single writes and needs a column of 0 or more, which its
// callers check. Growing may move the cells, so a pointer from row() holds only until the next
// call that grows the row.
Cell& DrawBuffer::at(int i) {
  if (static_cast<size_t>(i) >= cells_.size()) cells_.resize(static_cast<size_t>(i) + 1);
  return cells_[static_cast<size_t>(i)];
}

void DrawBuffer::reach(int end) {
  if (end > 0 && static_cast<size_t>(end) > cells_.size()) cells_.resize(static_cast<size_t>(end));
}

const Cell* DrawBuffer::row(int width) const {
  if (width > 0 && static_cast<size_t>(width) > cells_.size()) {
    cells_.resize(static_cast<size_t>(width));
  }
  return cells_.data();
}

void DrawBuffer::moveChar(int indent, uint8_t ch, uint8_t attr, int count) {
  reach(indent + count);
  // Direct indexing relies on the reach() above. An indent of -2 with a count of 5 fills columns 0
  // to 2.
  for (int i = std::max(indent, 0); i < indent + count; ++i) {
    Cell& cell = cells_[static_cast<size_t>(i)];
    if (ch != 0) cell.ch = ch;
    if (attr != 0) cell.attr = attr;
  }
}

int DrawBuffer::moveStr(int indent, std::string_view text, uint8_t attr, int maxWidth) {
  // The text length limits maxWidth before indent is added, because INT_MAX plus an indent would
  // overflow.
  reach(indent + static_cast<int>(
                     std::min<size_t>(text.size(), static_cast<size_t>(std::max(maxWidth, 0)))));
  int n = 0;
  for (char c : text) {
    if (n >= maxWidth) break;
    const int i = indent + n;
    if (i >= 0) {
      Cell& cell = at(i);
      cell.ch = static_cast<uint8_t>(c);
      if (attr != 0) cell.attr = attr;
    }
    // Cells left of column 0 count too, so the result is how far the text advanced.
    ++n;
  }
  return n;
}

int DrawBuffer::moveCStr(int indent, std::string_view text, uint16_t attrs) {
  reach(indent + cstrLen(text));
  bool high = false;
  int n = 0;
  for (char c : text) {
    if (c == '~') {
      high = !high;
      continue;
    }
    const int i = indent + n;
    if (i >= 0)
      at(i) = {static_cast<uint8_t>(c), static_cast<uint8_t>(high ? attrs >> 8 : attrs & 0xFF)};
    ++n;
  }
  return n;
}

void DrawBuffer::moveBuf(int indent, const Cell* cells, int count) {
  reach(indent + count);
  for (int k = 0; k < count; ++k) {
    if (indent + k >= 0) at(indent + k) = cells[k];
  }
}

void DrawBuffer::putAttribute(int indent, uint8_t attr) {
  if (indent >= 0) at(indent).attr = attr;
}

void DrawBuffer::putChar(int indent, uint8_t ch) {
  if (indent >= 0) at(indent).ch = ch;
}

int cstrLen(std::string_view text) {
  return static_cast<int>(text.size() - std::count(text.begin(), text.end(), '~'));
}

uint8_t hotKey(std::string_view text) {
  const size_t p = text.find('~');
  // A '~' at the very end has no letter after it and gives 0.
  if (p == std::string_view::npos || p + 1 >= text.size()) return 0;
  const auto c = static_cast<uint8_t>(text[p + 1]);
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace toolkit
