// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal type can do, looked up in terminfo before curses starts.
#pragma once

namespace platform {

// False for a terminal without cursor addressing (TERM=dumb, a printing
// terminal): it shows nothing of a screen, and its keys arrive as loose
// characters. True as well when the type is unknown, which newterm() reports.
[[nodiscard]] bool canPlaceTheCursor(const char* type, int fd);

}  // namespace platform
