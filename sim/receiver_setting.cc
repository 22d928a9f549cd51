// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the receiver's settings and the dotted frequency layout.
#include "sim/receiver_setting.h"

#include <array>

namespace pr2250::sim {
namespace {

// Turns setting values and frequencies into display text. Names come from tables indexed by the
// enum's number, so each table must keep the order of its enum. Frequencies are laid out by
// inserting points into a decimal string padded to a fixed width.
constexpr std::array<const char*, 6> kModeNames{"USB", "LSB", "AM", "ISB", "CW", "FSK"};
constexpr std::array<const char*, 5> kFilterNames{"0.1 kHz", "0.3 kHz", "1.2 kHz", "8.0 kHz",
                                                  "spare"};
constexpr std::array<const char*, 3> kAgcNames{"short", "medium", "long"};

}  // namespace

// The index is not checked, so `mode` must be one of the named enumerators; the same holds for the
// two functions below.
const char* modeName(Mode mode) { return kModeNames[static_cast<size_t>(mode)]; }
const char* filterName(Filter filter) { return kFilterNames[static_cast<size_t>(filter)]; }
const char* agcName(Agc agc) { return kAgcNames[static_cast<size_t>(agc)]; }

std::string kilohertzText(int32_t hertz) {
  const int32_t tens = hertz / 10;
  std::string hundredths = std::to_string(tens % 100);
  // Keeps two decimals: 10 Hz is 1 ten, and "1" becomes "01", giving "0.01 kHz" and not "0.1 kHz".
  if (hundredths.size() < 2) hundredths.insert(0, 1, '0');
  return std::to_string(tens / 100) + "." + hundredths + " kHz";
}

std::string frequencyText(int32_t hertz) {
  std::string dotted = std::to_string(hertz);
  // Padding to eight characters gives both points a place in short numbers: 0 becomes seven blanks
  // and "0", then "  .   .  0", and losing the leading blanks leaves ".   .  0".
  dotted.insert(0, dotted.size() < 8 ? 8 - dotted.size() : 0, ' ');
  dotted.insert(dotted.size() - 3, ".");
  // Seven from the end is three digits, the point just inserted and three more digits.
  dotted.insert(dotted.size() - 7, ".");
  dotted.erase(0, dotted.find_first_not_of(' '));
  return dotted + " (" + kilohertzText(hertz) + ")";
}

}  // namespace pr2250::sim
