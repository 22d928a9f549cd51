// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line text field over CP437 bytes with a maximum length: cursor,
// horizontal scrolling, a selected range, insert and overwrite, mouse placing
// and selecting. Its data record is a length byte followed by maxLen bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

class InputLine : public View {
 public:
  InputLine(const Rect& bounds, int maxLen);

  void draw() override;
  // Keys and mouse while selected; a subclass may change the event before
  // calling this and look at the result after.
  void handleEvent(Event& event) override;
  // Selecting the line selects all its text; leaving it drops the selection.
  void setState(uint16_t flags, bool enable) override;

  size_t dataSize() const override { return static_cast<size_t>(maxLen_) + 1; }
  // The length byte, the text, then the bytes past the text as setData() last
  // gave them (a record read back unchanged stays byte for byte the same).
  void getData(std::span<uint8_t> record) override;
  // Takes the record (a length above maxLen is cut) and selects the whole text.
  void setData(std::span<const uint8_t> record) override;
  // No validator: every command is accepted.
  bool valid(uint16_t command) override;

  // With `enable`, selects the whole text; without, drops the selection. The
  // cursor goes to the start either way.
  void selectAll(bool enable);
  // Replaces the text (cut to maxLen) and puts the cursor at its end.
  void setText(std::string_view text);
  int maxLen() const { return maxLen_; }

  // The text as CP437 bytes, at most maxLen of them. A subclass that changes the
  // fields directly keeps 0 <= firstPos <= curPos <= text.size() and
  // 0 <= selStart <= selEnd <= text.size(); clampFields() restores that.
  std::string text;
  int curPos = 0;    // cursor position: characters before the cursor
  int firstPos = 0;  // first character shown
  int selStart = 0;  // selected range [selStart, selEnd)
  int selEnd = 0;

 protected:
  void clampFields();
  // Scrolls so that the cursor is inside the field.
  void makeCursorVisible();
  // Deletes the selected range, if any; the cursor goes to its start.
  void deleteSelect();
  int textLen() const { return static_cast<int>(text.size()); }

 private:
  bool handleKey(uint16_t keyCode);
  void trackMouse(Event& event);
  int mousePos(const Event& event) const;
  void syncRaw();

  int maxLen_;
  std::vector<uint8_t> raw_;  // maxLen bytes: the text, then what lay past it
};

}  // namespace toolkit
