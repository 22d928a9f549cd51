// SPDX-License-Identifier: GPL-3.0-or-later
// The dotted frequency text.
#include "panel/format_frequency.h"

namespace pr2250 {

std::string FormatFrequency(int32_t hertz) {
  if (hertz < 0 || hertz > 99'999'999) return "**.***.***";
  std::string text = std::to_string(hertz);
  text.insert(0, 8 - text.size(), ' ');
  text.insert(text.size() - 3, ".");
  text.insert(text.size() - 7, ".");
  return text;
}

}  // namespace pr2250
