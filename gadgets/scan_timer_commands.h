// SPDX-License-Identifier: GPL-3.0-or-later
// Command numbers of the scan timer: the clock's periodic tick and the broadcasts
// through which the scan dialog starts, stops and reschedules it.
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
// Broadcast to the application; carries an int64_t, the monotonic ms at which the
// running tick comes next, the later ones every tick interval after it.
inline constexpr uint16_t cmScanTimerNextAt = 3026;

}  // namespace pr2250
