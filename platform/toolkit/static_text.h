// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed text in a dialog, wrapped at word boundaries to the view's width; a line
// that starts with byte 0x03 is centred and byte 0x0D breaks a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

inline constexpr char kCentreMark = '\x03';
inline constexpr char kLineBreak = '\x0D';

struct TextLine {
  std::string text;
  int indent = 0;  // cells of blank before the text
};

// Lays `text` out in lines of at most `width` cells: words wrap, 0x0D (with an LF
// after it) ends a paragraph, 0x03 at the start of a line centres that line and
// the lines it wraps into until the next 0x0D.
std::vector<TextLine> layoutText(std::string_view text, int width);

class StaticText : public View {
 public:
  StaticText(const Rect& bounds, std::string text);

  void draw() override;
  const std::string& text() const { return text_; }
  void setText(std::string text);

 private:
  std::string text_;
};

}  // namespace toolkit
