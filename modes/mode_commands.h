// SPDX-License-Identifier: GPL-3.0-or-later
// The validity-query code that checks an entry before it is saved: SaveRecord passes it
// to the entry dialog and through it to every control; the mode input line then checks
// its text against the catalogue.
#pragma once

#include <cstdint>

namespace pr2250 {

inline constexpr uint16_t cmValidateEntry = 3005;

}  // namespace pr2250
