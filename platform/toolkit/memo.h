// SPDX-License-Identifier: GPL-3.0-or-later
// A small multi-line editor over a fixed byte buffer (80 bytes by default):
// lines are separated by CR LF, the text never grows past the buffer, and the
// view scrolls to keep the cursor in sight. No scroll bars, no position shown.
// Its data record is a 16-bit length, then the buffer with zeros after the text.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

class Memo : public View {
 public:
  static constexpr size_t kDefaultBufSize = 80;

  Memo(const Rect& bounds, size_t bufSize = kDefaultBufSize);

  void draw() override;
  // Cursor keys, Home, End, Backspace, Del, Enter, Ins and typing while selected;
  // Tab and Esc go on to the dialog. A click places the cursor.
  void handleEvent(Event& event) override;
  size_t dataSize() const override { return 2 + bufSize_; }
  void getData(std::span<uint8_t> record) override;
  void setData(std::span<const uint8_t> record) override;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the buffer) and puts the cursor at the start.
  void setText(std::string_view text);
  size_t bufSize() const { return bufSize_; }
  // Byte offset of the cursor in the text.
  size_t curPos() const { return curPos_; }
  // Line and column of the cursor.
  Point cursorLineCol() const;

 private:
  struct Line {
    size_t start, end;  // [start, end) without the line break
  };
  std::vector<Line> lines() const;
  size_t breakLen(size_t p) const;  // length of the line break at p, 0 if none
  size_t lineStart(size_t p) const;
  size_t lineEnd(size_t p) const;
  size_t nextPos(size_t p) const;
  size_t prevPos(size_t p) const;
  size_t posAt(int line, int col) const;
  bool handleKey(uint16_t keyCode);
  void insert(std::string_view bytes);
  void scrollToCursor();

  size_t bufSize_;
  std::string text_;
  size_t curPos_ = 0;
  Point delta_;  // first column and first line shown
};

}  // namespace toolkit
