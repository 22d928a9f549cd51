// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own command numbers (the toolkit's are in platform/toolkit/event.h).
#pragma once

#include <cstdint>

namespace pr2250 {

inline constexpr uint16_t cmPresets = 3000;
// F4 with --audio: the HEARD window.
inline constexpr uint16_t cmHeard = 3030;

}  // namespace pr2250
