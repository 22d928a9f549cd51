// SPDX-License-Identifier: GPL-3.0-or-later
// ModeInputLine: the field in which the operator types a record's transmission mode.
// Letters become capitals, five characters typed into an empty field open the SELECT
// TRANSMISSION MODE list at the place where the text would stand, and the check before
// a record is saved refuses a name that is not in the catalogue.
#pragma once

#include <cstdint>

#include "database/keyed_collection.h"
#include "modes/mode_commands.h"
#include "platform/toolkit/input_line.h"

namespace pr2250 {

// The three lines of the refusal box (0x03 centres a line, 0x0D breaks one).
inline constexpr const char* kModeNotListedText =
    "Transmission mode is not listed.\r\x03"
    "Find a listed mode or select\r\x03UNKNOWN";

class ModeInputLine : public toolkit::InputLine {
 public:
  // `maxLen` must be at least 20: a chosen name is copied into the line whole.
  // `catalogue` holds the modes the field takes (none when null); it is borrowed and must
  // outlive the line.
  ModeInputLine(const toolkit::Rect& bounds, int maxLen, const StringKeyCollection* catalogue);

  // Capitalises a to z, lets the input line edit, then opens the list (modally, on the
  // running application's desktop) once an armed line's cursor passes position 4.
  // Down and Alt+Down open the list at once, at the text typed so far.
  void handleEvent(toolkit::Event& event) override;
  // cmValidateEntry: true only for an exact catalogue name. A refusal empties the
  // field, shows the error box and selects the line.
  bool valid(uint16_t command) override;
  // While its list is open the field keeps its cursor and text as typed, although its
  // window is no longer the current one: the list reads the cursor, and Esc returns to
  // the field as it was.
  void setState(uint16_t flags, bool enable) override;

  // True while the line may open the list: set whenever it has the focus with at most
  // one character, cleared when the list opens.
  bool armed = false;

 private:
  // Runs the list at the place where the text would stand, and disarms the line.
  void openList();

  bool listOpen_ = false;
  const StringKeyCollection* catalogue_;
};

}  // namespace pr2250
