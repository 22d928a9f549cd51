// SPDX-License-Identifier: GPL-3.0-or-later
// Command numbers of the scan timer: the clock's periodic tick and the two
// broadcasts through which the scan dialog starts and stops it.
#pragma once

#include <cstdint>

namespace pr2250 {

// Broadcast by the clock gadget to the desktop every tick interval.
inline constexpr uint16_t cmScanTick = 2000;
// Broadcast to the application; carries the scan dialog, whose dwell time becomes
// the tick interval.
inline constexpr uint16_t cmScanTimerStart = 3022;
// Broadcast to the application; no payload. Turns the tick off.
inline constexpr uint16_t cmScanTimerStop = 3023;

}  // namespace pr2250
