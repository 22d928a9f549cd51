// SPDX-License-Identifier: GPL-3.0-or-later
// ModeMarkList: the scan selection's list of catalogue modes, seven rows of twenty
// cells; Enter marks or unmarks the mode under the cursor for scanning.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/keyed_collection.h"
#include "platform/toolkit/view.h"

namespace pr2250 {

class ModeMarkList : public toolkit::View {
 public:
  static constexpr int kWidth = 20;
  static constexpr int kRows = 7;
  // Fixed attributes, not palette entries.
  static constexpr uint8_t kCursorMarkedAttr = 0x2E;     // yellow on green
  static constexpr uint8_t kCursorAttr = 0x2F;           // white on green
  static constexpr uint8_t kCursorUnfocusedAttr = 0x3E;  // yellow on cyan
  static constexpr uint8_t kMarkedAttr = 0x1E;           // yellow on blue
  static constexpr uint8_t kNormalAttr = 0x30;           // black on cyan
  // Shown in the blank before a marked mode's name, so that marks read without colour.
  static constexpr uint8_t kMarkChar = 0xFB;  // the check mark of CP437

  // `scanActive` is the scan state's flag that a mark change clears; borrowed, it must
  // outlive the list.
  ModeMarkList(const toolkit::Rect& bounds, bool& scanActive);

  // Shows `collection` (borrowed; it must outlive the list, or be replaced first) from
  // its first mode, the cursor on it. nullptr shows an empty list.
  void SetModes(StringKeyCollection* collection);

  // The moves of the cursor and the first row. With fewer than seven modes the first
  // row stays on the first mode.
  void MoveDown(int n);
  void MoveUp(int n);
  // Puts mode `i` on the cursor and the first row; out of range does nothing.
  void FocusTo(int i);
  // Moves the first row by `rows` (up when negative) within the modes, leaving the cursor
  // where it is, even out of sight: what a wheel notch does.
  void ScrollBy(int rows);

  void draw() override;
  // While focused: Up, Down, PgUp, PgDn move; Enter toggles the mark of the mode under
  // the cursor and clears the scan's ScanActive; typed characters (letters as capitals) move to
  // the first mode that begins with them, Backspace takes the last one back; after
  // Enter they start afresh; a key first brings a cursor scrolled out of sight back.
  // A click only gives the focus; the wheel scrolls the rows, focused or not.
  void handleEvent(toolkit::Event& event) override;

  int16_t currentPosition() const { return current; }
  int16_t topPosition() const { return top; }
  int16_t count() const { return modeCount; }
  // What has been typed to find a mode; emptied by every other move and by a mark.
  const std::string& searchText() const { return search_; }

 private:
  void toggleMark();
  // A cursor the wheel left out of sight comes back onto the nearest row.
  void bringCursorIntoSight();
  // A catalogue of fewer than seven modes would give negative positions.
  void keepNonNegative();
  // Moves to the first mode that begins with `prefix` (letters in either case) and
  // keeps it as the search; false, with nothing changed, when no mode does.
  bool findPrefix(const std::string& prefix);
  // Typed character or Backspace; false for keys that are not the search's.
  bool search(uint16_t keyCode);

  StringKeyCollection* modes = nullptr;  // not owned
  bool& scanActive_;
  int16_t current = 0;    // position of the mode on the cursor row
  int16_t top = 0;        // position of the mode on the first row
  int16_t modeCount = 0;  // number of modes when bound
  std::string search_;    // some mode begins with it, or it is empty
  std::array<std::array<toolkit::Cell, kWidth>, kRows> rows{};  // drawn whole
};

}  // namespace pr2250
