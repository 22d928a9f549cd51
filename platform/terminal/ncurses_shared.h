// SPDX-License-Identifier: GPL-3.0-or-later
// What the ncurses terminal's key and mouse halves share: the escape delay, the codes
// we give our own sequences, and small helpers over terminfo and input events.
#pragma once

#include "platform/toolkit/input.h"

namespace platform::ncurses_shared {

// Short enough that a lone Esc acts at once, long enough for a sequence to arrive.
inline constexpr int kEscapeDelayMs = 25;
// Codes for the sequences we teach ncurses ourselves, clear of its own.
inline constexpr int kFirstOwnKeyCode = 1024;

// tigetstr() answers (char*)-1 for a name that is no string capability.
inline bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

inline toolkit::InputEvent simpleEvent(toolkit::InputEvent::Kind kind) {
  toolkit::InputEvent event;
  event.kind = kind;
  return event;
}

}  // namespace platform::ncurses_shared
