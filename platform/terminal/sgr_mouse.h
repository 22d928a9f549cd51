// SPDX-License-Identifier: GPL-3.0-or-later
// The SGR mouse report (mode 1006), \E[<b;x;yM for a press, a move or a wheel notch and
// ...m for a release, with 1-based cells: what the terminal backend reads after the \E[<
// prefix. Shift, Alt and Ctrl (4, 8, 16 in b) change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/toolkit/geometry.h"

namespace platform {

struct SgrMouseReport {
  uint8_t button = 0;    // 1 left, 2 right, 0 any other (middle, wheel, extra buttons)
  bool release = false;  // the report ended with m
  bool motion = false;   // a move with a button held
  toolkit::Point where;  // 0-based cell
  int8_t wheel = 0;      // a notch of the wheel: +1 up (code 64), -1 down (65); else 0
};

// Reads "b;x;yM" or "b;x;ym"; none for anything else, or numbers out of range.
std::optional<SgrMouseReport> parseSgrMouseTail(std::string_view tail);

}  // namespace platform
