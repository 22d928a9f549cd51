// SPDX-License-Identifier: GPL-3.0-or-later
// The symbolic link the simulator makes to its pseudo-terminal, so that a console
// can be pointed at a name that stays the same from run to run.
#pragma once

#include <string>

namespace pr2250::sim {

// Makes `link` a symbolic link to `target`. Something already at `link` is replaced
// only when it is a symbolic link to a pseudo-terminal (/dev/pts/...), as this
// program makes; anything else is left alone. Returns an error text, empty on success.
[[nodiscard]] std::string makeLineLink(const std::string& link, const std::string& target);

// Removes `link` if it is still the symbolic link to `target`.
void removeLineLink(const std::string& link, const std::string& target);

}  // namespace pr2250::sim
