// SPDX-License-Identifier: GPL-3.0-or-later
// terminfo's own interface, kept apart: <term.h> defines capability names as macros.
#include "platform/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>

namespace platform {

bool canPlaceTheCursor(const char* type, int fd) {
  int status = 0;
  if (setupterm(type, fd, &status) != OK) return true;
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressable;
}

}  // namespace platform
