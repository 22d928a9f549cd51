// SPDX-License-Identifier: GPL-3.0-or-later
// Word wrapping and centring of static text.
#include "platform/toolkit/static_text.h"

#include "platform/toolkit/palette.h"

namespace toolkit {

// Breaks a text into lines greedily and paints them one per row. The layout is computed afresh on
// each draw from the view's current width, so a new text or size needs no cached lines updated.
// Rows past the last line are painted blank, and lines past the last row are not shown.
std::vector<TextLine> layoutText(std::string_view s, int width) {
  std::vector<TextLine> lines;
  if (width <= 0) return lines;
  const size_t l = s.size();
  const size_t w = static_cast<size_t>(width);
  size_t p = 0;
  bool centre = false;
  while (p < l) {
    if (s[p] == kCentreMark) {
      centre = true;
      ++p;
    }
    const size_t start = p;
    size_t lastWordEnd = p;
    // Take whole words while they fit; stop at a line break.
    do {
      // Remembers the end of the previous word, to fall back to if the next one overshoots. For
      // "one two three" at width 9, p goes 3, 7, 13, and the line ends at 7.
      lastWordEnd = p;
      while (p < l && s[p] == ' ') ++p;
      while (p < l && s[p] != ' ' && s[p] != kLineBreak) ++p;
    } while (p < l && p < start + w && s[p] != kLineBreak);
    // A first word longer than the line has no earlier end, so it is cut at the width.
    if (p > start + w) p = lastWordEnd > start ? lastWordEnd : start + w;
    TextLine line;
    line.text = std::string(s.substr(start, p - start));
    // Leading blanks count as text: " Ja ?" in 10 cells gets indent 2 and shows three blanks.
    if (centre) line.indent = (width - static_cast<int>(line.text.size())) / 2;
    lines.push_back(std::move(line));
    while (p < l && s[p] == ' ') ++p;
    if (p < l && s[p] == kLineBreak) {
      centre = false;
      ++p;
      // Only an LF right after the break is swallowed; elsewhere it is an ordinary character.
      if (p < l && s[p] == '\n') ++p;
    }
  }
  return lines;
}

StaticText::StaticText(const Rect& bounds, std::string text)
    : View(bounds), text_(std::move(text)) {}

void StaticText::setText(std::string text) {
  text_ = std::move(text);
  drawView();
}

void StaticText::draw() {
  const uint8_t color = getColor(dialog_color::kStaticText);
  const std::vector<TextLine> lines = layoutText(text_, size().x);
  for (int y = 0; y < size().y; ++y) {
    DrawBuffer b;
    b.moveChar(0, ' ', color, size().x);
    if (y < static_cast<int>(lines.size())) {
      b.moveStr(lines[y].indent, lines[y].text, color, size().x - lines[y].indent);
    }
    writeLine(0, y, size().x, 1, b);
  }
}

}  // namespace toolkit
