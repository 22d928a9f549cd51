// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of the receiver-setting words.
#include "dbtool/receiver_codes.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace pr2250::dbtool {
namespace {

// The array size must equal the number of entries: a spare element would have a null name, which
// ParseCode reads through.
constexpr std::array<CodeName, 6> kModes = {
    {{kUsb, "USB"}, {kLsb, "LSB"}, {kAm, "AM"}, {kIsb, "ISB"}, {kCw, "CW"}, {kFsk, "FSK"}}};
constexpr std::array<CodeName, 4> kFilters = {
    {{kFilter01, "0.1"}, {kFilter03, "0.3"}, {kFilter12, "1.2"}, {kFilter80, "8.0"}}};
constexpr std::array<CodeName, 3> kAgcs = {{{0, "short"}, {kAgcMedium, "medium"}, {2, "long"}}};

struct FilterWidth {
  uint16_t filter;
  int hertz;
};
// Order matters: FilterForBandwidth takes the first width that suffices, so with 8000 in front it
// would answer every request up to 8000 Hz.
constexpr std::array<FilterWidth, 4> kFilterWidths = {
    {{kFilter01, 100}, {kFilter03, 300}, {kFilter12, 1200}, {kFilter80, 8000}}};

// ASCII letters compared without regard to case, as the names are.
bool sameLetter(char a, char b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return lower(a) == lower(b);
}

}  // namespace

std::span<const CodeName> ReceiverModeNames() { return kModes; }
std::span<const CodeName> FilterNames() { return kFilters; }
std::span<const CodeName> AgcNames() { return kAgcs; }

std::string CodeText(std::span<const CodeName> table, uint16_t code) {
  for (const CodeName& entry : table) {
    if (entry.code == code) return entry.name;
  }
  // A spare code survives a round trip: filter 7 becomes "7", which ParseCode turns back into 7.
  return std::to_string(code);
}

std::optional<uint16_t> ParseCode(std::span<const CodeName> table, std::string_view text) {
  // The names differ in more than letter case: a name as written is the only match.
  for (const CodeName& entry : table) {
    if (!text.empty() && text.front() == entry.name[0] && text == entry.name) return entry.code;
  }
  for (const CodeName& entry : table) {
    const std::string_view name = entry.name;
    // Sizes are compared first because std::equal would otherwise read past the end of a shorter
    // text.
    if (name.size() == text.size() &&
        std::equal(name.begin(), name.end(), text.begin(), sameLetter)) {
      return entry.code;
    }
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be one decimal number: "12x" stops early, "-1" does not parse as
  // unsigned and 65536 exceeds 16 bits. A filter given as "8" is thus code 8, while "8.0" matches
  // a name and gives kFilter80.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

uint16_t DefaultFilter(uint16_t receiverMode) {
  if (receiverMode == kCw) return kFilter03;
  if (receiverMode == kFsk) return kFilter12;
  return kFilter80;
}

// The widths are listed narrowest first.
uint16_t FilterForBandwidth(double hertz) {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(hertz > 0)) return kFilter80;
  for (const FilterWidth& w : kFilterWidths) {
    // 300 Hz gets kFilter03, while 301 Hz moves up to kFilter12.
    if (w.hertz >= hertz) return w.filter;
  }
  return kFilter80;
}

int FilterBandwidth(uint16_t filter) {
  for (const FilterWidth& w : kFilterWidths) {
    if (w.filter == filter) return w.hertz;
  }
  return 8000;
}

}  // namespace pr2250::dbtool
