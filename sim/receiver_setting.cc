// Names of the receiver's settings and the dotted frequency layout.
#include "sim/receiver_setting.h"

#include <array>

namespace pr2250::sim {
namespace {

constexpr std::array<const char*, 6> kModeNames{"USB", "LSB", "AM", "ISB", "CW", "FSK"};
constexpr std::array<const char*, 5> kFilterNames{"0.1 kHz", "0.3 kHz", "1.2 kHz", "8.0 kHz",
                                                  "spare"};
constexpr std::array<const char*, 3> kAgcNames{"short", "medium", "long"};

}  // namespace

const char* modeName(Mode mode) { return kModeNames[static_cast<size_t>(mode)]; }
const char* filterName(Filter filter) { return kFilterNames[static_cast<size_t>(filter)]; }
const char* agcName(Agc agc) { return kAgcNames[static_cast<size_t>(agc)]; }

std::string dottedFrequency(int32_t hertz) {
  std::string digits = std::to_string(hertz);
  if (digits.size() < 8) digits = std::string(8 - digits.size(), ' ') + digits;
  const size_t tail = digits.size() - 6;  // everything before the last two groups
  return digits.substr(0, tail) + "." + digits.substr(tail, 3) + "." + digits.substr(tail + 3);
}

std::string groupedFrequency(int32_t hertz) {
  const std::string digits = std::to_string(hertz);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  return text;
}

}  // namespace pr2250::sim
