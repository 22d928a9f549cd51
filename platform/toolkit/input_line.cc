// SPDX-License-Identifier: GPL-3.0-or-later
// Input line editing, scrolling, drawing and data transfer.
#include "platform/toolkit/input_line.h"

#include <algorithm>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {
// Edits one line of bytes by keys and mouse and draws the part that fits between two one-cell
// margins. Positions are indexes into text: character i is drawn in column i - firstPos + 1. A key
// goes from handleEvent() to handleKey(), which changes text and cursor; then the line is
// scrolled, raw_ is updated and the view is redrawn. raw_ holds the record's bytes after the
// length, and getData() syncs it once more because subclasses may write the public fields
// directly.
constexpr uint8_t kLeftArrow = 0x11;
constexpr uint8_t kRightArrow = 0x10;
}  // namespace

InputLine::InputLine(const Rect& bounds, int maxLen)
    : View(bounds), maxLen_(std::max(maxLen, 0)), raw_(static_cast<size_t>(maxLen_), 0) {
  options |= ofSelectable | ofFirstClick;
  showCursor();
}

// The order matters: the text is cut first, the cursor is bound by the new length, and firstPos by
// the new cursor. With 3 characters, curPos 9 and firstPos 5 both become 3.
void InputLine::clampFields() {
  if (textLen() > maxLen_) text.resize(static_cast<size_t>(maxLen_));
  const int len = textLen();
  curPos = std::clamp(curPos, 0, len);
  selStart = std::clamp(selStart, 0, len);
  selEnd = std::clamp(selEnd, selStart, len);
  firstPos = std::clamp(firstPos, 0, curPos);
}

// At width 8 with curPos 10, firstPos becomes at least 10 - 8 + 2 = 4, which puts the cursor in
// column 7, the last one.
void InputLine::makeCursorVisible() {
  clampFields();
  // The text stands in columns 1 .. width-2; the cursor may stand one further.
  firstPos = std::max(firstPos, curPos - size().x + 2);
  firstPos = std::clamp(firstPos, 0, curPos);
}

void InputLine::draw() {
  clampFields();
  const bool disabled = getState(sfDisabled);
  const uint8_t color =
      getColor(disabled ? dialog_color::kInputDisabled : dialog_color::kInputNormal);
  const int width = size().x;
  DrawBuffer b;
  b.moveChar(0, ' ', color, width);
  b.moveStr(1, std::string_view(text).substr(static_cast<size_t>(firstPos)), color, width - 2);
  if (firstPos > 0) b.moveChar(0, kLeftArrow, getColor(dialog_color::kInputArrows), 1);
  if (textLen() - firstPos > width - 2) {
    b.moveChar(width - 1, kRightArrow, getColor(dialog_color::kInputArrows), 1);
  }
  if (getState(sfSelected) && !disabled) {
    // Clips the selection to the cells shown: at width 8 with firstPos 4, the range [2, 7) gives l
    // = 0 and r = 3, so columns 1 to 3 are coloured.
    const int l = std::max(selStart - firstPos, 0);
    const int r = std::min(selEnd - firstPos, width - 2);
    if (l < r) b.moveChar(l + 1, 0, getColor(dialog_color::kInputSelected), r - l);
  }
  writeLine(0, 0, width, 1, b);
  const Point at{curPos - firstPos + 1, 0};
  if (cursor() != at) setCursor(at.x, at.y);
}

// Leaves firstPos alone, so it may end up past the cursor; after a key, handleEvent() calls
// makeCursorVisible() to repair that.
void InputLine::deleteSelect() {
  clampFields();
  if (selStart >= selEnd) return;
  text.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
  curPos = selStart;
  selEnd = selStart;
}

void InputLine::selectAll(bool enable) {
  clampFields();
  curPos = 0;
  firstPos = 0;
  selStart = 0;
  selEnd = enable ? textLen() : 0;
  drawView();
}

void InputLine::setText(std::string_view newText) {
  text = std::string(newText.substr(0, static_cast<size_t>(maxLen_)));
  selStart = selEnd = 0;
  curPos = textLen();
  makeCursorVisible();
  syncRaw();
  drawView();
}

// Returns false for a key that is neither an editing key nor a character from space up, and
// handleEvent() then leaves the event uncleared. A handled key drops the selection, even when it
// changes nothing else.
bool InputLine::handleKey(uint16_t keyCode) {
  const uint8_t ch = static_cast<uint8_t>(keyCode & 0xFF);
  switch (keyCode) {
    case kb::kLeft:
      if (curPos > 0) --curPos;
      break;
    case kb::kRight:
      if (curPos < textLen()) ++curPos;
      break;
    case kb::kHome:
      curPos = 0;
      break;
    case kb::kEnd:
      curPos = textLen();
      break;
    case kb::kBack:
      if (selStart < selEnd) {
        deleteSelect();
      } else if (curPos > 0) {
        text.erase(static_cast<size_t>(curPos - 1), 1);
        --curPos;
        // Scrolls back along with the cursor, which therefore keeps its column.
        if (firstPos > 0) --firstPos;
      }
      break;
    case kb::kDel:
      if (selStart == selEnd && curPos < textLen()) {
        selStart = curPos;
        selEnd = curPos + 1;
      }
      deleteSelect();
      break;
    case kb::kIns:
      setState(sfCursorIns, !getState(sfCursorIns));
      break;
    default:
      if (ch < ' ') return false;
      deleteSelect();
      // At the end of the text, overwriting turns into inserting. In a full line the character is
      // dropped, but the key still counts as handled.
      if (getState(sfCursorIns) && curPos < textLen()) {
        text[static_cast<size_t>(curPos)] = static_cast<char>(ch);
        ++curPos;
      } else if (textLen() < maxLen_) {
        text.insert(text.begin() + curPos, static_cast<char>(ch));
        ++curPos;
      }
      break;
  }
  selStart = selEnd = 0;
  return true;
}

int InputLine::mousePos(const Event& event) const {
  const int x = std::max(makeLocal(event.mouse.where).x, 1);
  return std::clamp(x + firstPos - 1, 0, textLen());
}

void InputLine::trackMouse(Event& event) {
  if (event.mouse.doubleClick) {
    selectAll(true);
    return;
  }
  // A character index, not a column, so it holds while the text scrolls under the mouse.
  const int anchor = mousePos(event);
  do {
    const Point local = makeLocal(event.mouse.where);
    // Dragging past either end scrolls the text.
    if (local.x <= 0 && firstPos > 0) --firstPos;
    if (local.x >= size().x - 1 && textLen() - firstPos > size().x - 2) ++firstPos;
    curPos = mousePos(event);
    selStart = std::min(anchor, curPos);
    selEnd = std::max(anchor, curPos);
    drawView();
  } while (mouseEvent(event, evMouseMove));
}

void InputLine::handleEvent(Event& event) {
  View::handleEvent(event);
  if (!getState(sfSelected) || getState(sfDisabled)) return;
  if (event.what == evMouseDown) {
    trackMouse(event);
    clampFields();
    syncRaw();
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    clampFields();
    if (!handleKey(event.keyDown.keyCode)) return;
    makeCursorVisible();
    syncRaw();
    drawView();
    clearEvent(event);
  }
}

void InputLine::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  // Reacts to these flags set on their own; toggling sfCursorIns, for one, must not select the
  // text.
  if (flags == sfSelected || (flags == sfActive && getState(sfSelected))) selectAll(enable);
}

void InputLine::syncRaw() {
  clampFields();
  // Writes just the first textLen() bytes; those after keep their old values. clampFields() has
  // made sure that the text fits in raw_.
  std::copy(text.begin(), text.end(), raw_.begin());
}

void InputLine::getData(std::span<uint8_t> record) {
  syncRaw();
  if (record.empty()) return;
  record[0] = static_cast<uint8_t>(textLen());
  const size_t n = std::min(record.size() - 1, raw_.size());
  std::copy_n(raw_.begin(), n, record.begin() + 1);
}

void InputLine::setData(std::span<const uint8_t> record) {
  if (record.empty()) return;
  const size_t n = std::min(record.size() - 1, raw_.size());
  std::fill(raw_.begin(), raw_.end(), 0);
  std::copy_n(record.begin() + 1, n, raw_.begin());
  const size_t len = std::min<size_t>(record[0], raw_.size());
  text.assign(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(len));
  selectAll(true);
}

bool InputLine::valid(uint16_t) { return true; }

}  // namespace toolkit
