// SPDX-License-Identifier: GPL-3.0-or-later
// The command numbers the control panel sends and handles (all are broadcasts).
#pragma once

#include <cstdint>

namespace pr2250 {

// Database dialog -> desktop: the panel puts its setting into the record buffer, or into
// the PanelData the info points at when there is one.
inline constexpr uint16_t cmGetPanelData = 3008;
// Database dialog -> desktop: the panel takes the setting in the record buffer, or the
// PanelData the info points at when there is one, and sends it.
inline constexpr uint16_t cmSetPanelData = 3009;
// Panel -> desktop: new panel data were set; the readouts redraw or show themselves.
inline constexpr uint16_t cmRefreshPanel = 3011;
// Frame encoder -> database dialog: the operator moved the frequency (it stands in
// the panel part of the record buffer).
inline constexpr uint16_t cmFrequencyMoved = 3012;
// A panel control -> its dialog: the control's value changed.
inline constexpr uint16_t cmPanelChanged = 3014;
// Database dialog -> desktop: a digit or '.' typed in the database window; the panel takes
// the focus and the key (a toolkit::KeyDownEvent, the info) into its frequency entry.
inline constexpr uint16_t cmTypeFrequency = 3026;

}  // namespace pr2250
