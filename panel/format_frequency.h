// SPDX-License-Identifier: GPL-3.0-or-later
// FormatFrequency: a frequency in hertz as the fixed 10-character dotted text that
// lines up megahertz, kilohertz and hertz wherever frequencies are listed.
#pragma once

#include <cstdint>
#include <string>

namespace pr2250 {

// 0..99,999,999 Hz: right-aligned in eight digit cells with blanks in front and points
// after the second and fifth cell: 12,345,678 -> "12.345.678", 1,000 -> "  .  1.000".
// Anything else cannot be shown in the layout and gives "**.***.***".
std::string FormatFrequency(int32_t hertz);

}  // namespace pr2250
