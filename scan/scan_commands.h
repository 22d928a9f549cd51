// SPDX-License-Identifier: GPL-3.0-or-later
// Command numbers of scanning: the scan dialog's three buttons and the two steps it
// asks of the database dialog.
#pragma once

#include <cstdint>

namespace pr2250 {

// The scan dialog's buttons (commands to the dialog itself).
inline constexpr uint16_t cmStartScan = 3018;
inline constexpr uint16_t cmClearSelected = 3020;
inline constexpr uint16_t cmExitScan = 3021;
// Broadcasts to the database dialog: tune the next flagged entry forward or backward.
inline constexpr uint16_t cmScanNext = 3019;
inline constexpr uint16_t cmScanPrevious = 3024;
// Broadcast to the database dialog: the entry the scan holds is locked out of it.
inline constexpr uint16_t cmScanLockOut = 3025;

}  // namespace pr2250
