// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes that show changed cells on a terminal, made from its terminfo strings: a
// cursor move where the next cell is not where the last left the cursor, the cell's
// attributes and colours where they change, and its glyph. Every sequence is made once
// and kept, so a screen update costs a few copies instead of curses' search for the
// cheapest cursor motion and a parameter expansion for every colour change.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/colour_map.h"
#include "platform/toolkit/geometry.h"
#include "platform/toolkit/screen.h"

namespace platform {

// The terminal's strings (terminfo capabilities of these names), empty where it has none.
struct TerminalStrings {
  std::string cup, sgr, sgr0, bold, smul, rev, setaf, setab, op, clear;
  // am without xenl: writing the bottom-right cell scrolls the screen.
  bool lastCellScrolls = false;
};

class CellWriter {
 public:
  // Reads the strings of the terminal curses has set up.
  static TerminalStrings stringsOfTerminal();
  // Whether `strings` can show cells of `depth` (a cursor address, a reset of the
  // attributes, and the colours where the depth has them).
  static bool canShow(const TerminalStrings& strings, ColourDepth depth);

  CellWriter(TerminalStrings strings, ColourDepth depth, bool asciiOnly);

  // Starts an update of a screen `size` wide and high, of which nothing is known of
  // the cursor's place; `clearFirst` clears the terminal before anything else.
  void begin(toolkit::Point size, bool clearFirst);
  // Shows `cell` at (x, y).
  void put(int x, int y, toolkit::Cell cell);
  // Ends the update with the attributes reset and, for a visible cursor, the cursor at
  // `cursor`; the bytes to write.
  const std::string& finish(std::optional<toolkit::Point> cursor);

 private:
  struct Style {
    std::string full;     // from any attributes: reset, then this cell's
    std::string colours;  // from attributes of the same kind: the colours only
    uint8_t kind = 0;     // bold, underline and reverse as bits
  };
  const Style& styleFor(uint8_t attr);
  void moveTo(int x, int y);

  TerminalStrings strings_;
  ColourDepth depth_;
  bool ansiCup_ = false;  // cup is \E[row;colH, written without parameter expansion
  std::string normal_;    // sgr0 and op: the terminal's own attributes and colours
  std::array<std::string, 256> glyphs_;
  std::array<std::optional<Style>, 256> styles_;
  toolkit::Point size_;
  std::string out_;
  std::optional<toolkit::Point> at_;  // where the cursor is, when known
  std::optional<uint8_t> attr_;       // the attribute shown, none after a reset
};

}  // namespace platform
