// SPDX-License-Identifier: GPL-3.0-or-later
// Memo editing over CR LF separated lines, drawing and data transfer.
#include "platform/toolkit/memo.h"

#include <algorithm>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {
// Edits one flat string in which line breaks are ordinary bytes. No line table is kept: lines()
// splits the text anew whenever a line or column is needed, and cursorLineCol and posAt convert
// between byte offsets and screen positions. Keys change curPos_ or text_ in handleKey, after
// which handleEvent scrolls delta_ to the cursor and redraws. Loading goes through setText, which
// puts cursor and scrolling back to the start. Insertions and loaded text are held to bufSize_
// bytes.
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCRLF[] = "\r\n";
}  // namespace

Memo::Memo(const Rect& bounds, size_t bufSize) : View(bounds), bufSize_(bufSize) {
  options |= ofSelectable | ofFirstClick | ofFramed;
  showCursor();
}

// A CR LF pair, or a lone CR or LF from a damaged record, ends a line.
size_t Memo::breakLen(size_t p) const {
  if (p >= text_.size()) return 0;
  if (text_[p] == kCR) return p + 1 < text_.size() && text_[p + 1] == kLF ? 2 : 1;
  return text_[p] == kLF ? 1 : 0;
}

size_t Memo::lineEnd(size_t p) const {
  while (p < text_.size() && breakLen(p) == 0) ++p;
  return p;
}

size_t Memo::lineStart(size_t p) const {
  while (p > 0 && text_[p - 1] != kCR && text_[p - 1] != kLF) --p;
  return p;
}

size_t Memo::nextPos(size_t p) const {
  if (p >= text_.size()) return p;
  // A CR LF pair is passed in one step, so the cursor does not stop between its bytes; prevPos
  // does the same backwards.
  return p + std::max<size_t>(breakLen(p), 1);
}

size_t Memo::prevPos(size_t p) const {
  if (p == 0) return 0;
  if (p >= 2 && text_[p - 2] == kCR && text_[p - 1] == kLF) return p - 2;
  return p - 1;
}

// There is at least one line, even for empty text, so callers may index the first. Text that ends
// in a break has an empty last line: "ab" CR LF gives {0,2} and {4,4}.
std::vector<Memo::Line> Memo::lines() const {
  std::vector<Line> result;
  size_t start = 0;
  for (;;) {
    const size_t end = lineEnd(start);
    result.push_back({start, end});
    if (end >= text_.size()) break;
    start = end + breakLen(end);
  }
  return result;
}

Point Memo::cursorLineCol() const {
  const std::vector<Line> all = lines();
  int line = 0;
  while (line + 1 < static_cast<int>(all.size()) &&
         all[static_cast<size_t>(line) + 1].start <= curPos_) {
    ++line;
  }
  return {static_cast<int>(curPos_ - all[static_cast<size_t>(line)].start), line};
}

size_t Memo::posAt(int line, int col) const {
  const std::vector<Line> all = lines();
  const Line& l = all[static_cast<size_t>(std::clamp(line, 0, static_cast<int>(all.size()) - 1))];
  // A column past the end stops at the line's end, so Up and Down onto a shorter line stay on that
  // line.
  return std::min(l.start + static_cast<size_t>(std::max(col, 0)), l.end);
}

void Memo::scrollToCursor() {
  const Point c = cursorLineCol();
  // Scrolls only as far as needed: with 10 columns and the cursor in column 12, an offset of 0
  // becomes 3. The outer max keeps the offset from going negative.
  delta_.x = std::max(std::clamp(delta_.x, c.x - size().x + 1, c.x), 0);
  delta_.y = std::max(std::clamp(delta_.y, c.y - size().y + 1, c.y), 0);
}

void Memo::draw() {
  const uint8_t color = getColor(dialog_color::kMemoNormal);
  const std::vector<Line> all = lines();
  for (int y = 0; y < size().y; ++y) {
    DrawBuffer b;
    b.moveChar(0, ' ', color, size().x);
    const size_t index = static_cast<size_t>(y + delta_.y);
    if (index < all.size()) {
      const Line& l = all[index];
      // A line shorter than the horizontal offset gives an empty piece instead of a start beyond
      // its end.
      const size_t from = std::min(l.start + static_cast<size_t>(delta_.x), l.end);
      b.moveStr(0, std::string_view(text_).substr(from, l.end - from), color, size().x);
    }
    writeLine(0, y, size().x, 1, b);
  }
  const Point c = cursorLineCol();
  const Point at{c.x - delta_.x, c.y - delta_.y};
  if (cursor() != at) setCursor(at.x, at.y);
}

void Memo::insert(std::string_view bytes) {
  // All or nothing: with one byte free, Enter adds neither CR nor LF.
  if (text_.size() + bytes.size() > bufSize_) return;
  text_.insert(curPos_, bytes);
  curPos_ += bytes.size();
}

bool Memo::handleKey(uint16_t keyCode) {
  const Point c = cursorLineCol();
  switch (keyCode) {
    case kb::kLeft:
      curPos_ = prevPos(curPos_);
      break;
    case kb::kRight:
      curPos_ = nextPos(curPos_);
      break;
    case kb::kUp:
      if (c.y > 0) curPos_ = posAt(c.y - 1, c.x);
      break;
    case kb::kDown:
      // On the last line posAt clamps the line number, so the cursor stays where it is.
      curPos_ = posAt(c.y + 1, c.x);
      break;
    case kb::kHome:
      curPos_ = lineStart(curPos_);
      break;
    case kb::kEnd:
      curPos_ = lineEnd(curPos_);
      break;
    case kb::kBack:
      if (curPos_ > 0) {
        const size_t from = prevPos(curPos_);
        text_.erase(from, curPos_ - from);
        curPos_ = from;
      }
      break;
    case kb::kDel:
      if (curPos_ < text_.size()) text_.erase(curPos_, nextPos(curPos_) - curPos_);
      break;
    case kb::kEnter:
      insert(kCRLF);
      break;
    case kb::kIns:
      setState(sfCursorIns, !getState(sfCursorIns));
      break;
    default: {
      const auto ch = static_cast<char>(keyCode & 0xFF);
      // Keys without a printable low byte are refused here, such as Tab or an Alt code, whose low
      // byte is 0.
      if (static_cast<uint8_t>(ch) < ' ') return false;
      // With sfCursorIns set, typing overwrites, but not a line break or the end of the text,
      // where it inserts; otherwise lines would be joined.
      if (getState(sfCursorIns) && curPos_ < text_.size() && breakLen(curPos_) == 0) {
        text_[curPos_++] = ch;
      } else {
        insert(std::string_view(&ch, 1));
      }
      break;
    }
  }
  return true;
}

void Memo::handleEvent(Event& event) {
  View::handleEvent(event);
  if (!getState(sfSelected)) return;
  if (event.what == evMouseDown) {
    do {
      const Point local = makeLocal(event.mouse.where);
      // Adding delta_ turns view cells into text lines and columns. Positions above or left of the
      // view count as 0, and posAt limits the rest.
      curPos_ = posAt(std::max(local.y, 0) + delta_.y, std::max(local.x, 0) + delta_.x);
      drawView();
    } while (mouseEvent(event, evMouseMove));
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    // A refused key leaves the event uncleared.
    if (!handleKey(event.keyDown.keyCode)) return;
    scrollToCursor();
    drawView();
    clearEvent(event);
  }
}

void Memo::setText(std::string_view text) {
  text_ = std::string(text.substr(0, bufSize_));
  curPos_ = 0;
  delta_ = {};
  drawView();
}

void Memo::getData(std::span<uint8_t> record) {
  if (record.size() < 2) return;
  record[0] = static_cast<uint8_t>(text_.size() & 0xFF);
  record[1] = static_cast<uint8_t>(text_.size() >> 8);
  // Clears the space behind the length word, so no old bytes remain after a shorter text.
  std::fill(record.begin() + 2, record.end(), 0);
  const size_t n = std::min(text_.size(), record.size() - 2);
  std::copy_n(text_.begin(), n, record.begin() + 2);
}

void Memo::setData(std::span<const uint8_t> record) {
  if (record.size() < 2) return;
  // The length word is not taken at its word: bytes 0x2C, 0x01 say 300, but in a record of 102
  // bytes at most 100 are read.
  const size_t len = std::min<size_t>(
      {static_cast<size_t>(record[0] | record[1] << 8), bufSize_, record.size() - 2});
  setText(std::string(record.begin() + 2, record.begin() + 2 + static_cast<std::ptrdiff_t>(len)));
}

}  // namespace toolkit
