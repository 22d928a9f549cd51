// SPDX-License-Identifier: GPL-3.0-or-later
// ScanActive: the one program-wide flag that a started scan can be resumed.
#pragma once

namespace pr2250 {

// True after a start that flagged entries; false at start-up, when a start begins,
// when a mark changes or all are cleared, and when the scan dialog is left.
inline bool ScanActive = false;

}  // namespace pr2250
