// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of the receiver's modes, filters and AGC in Hamlib's terms.
#include "rigctld/rig_vocabulary.h"

#include <array>
#include <utility>

namespace pr2250 {
namespace {

struct ModeToken {
  std::string_view token;
  uint16_t mode;
  uint64_t bit;  // Hamlib's RIG_MODE_* mask
};

// The first token of a mode is the one a get reports.
constexpr std::array<ModeToken, 7> kModeTokens{{
    {"USB", 0, 1ULL << 2},
    {"LSB", 1, 1ULL << 3},
    {"AM", 2, 1ULL << 0},
    {"ISBUSB", 3, 1ULL << 38},
    {"ISBLSB", 3, 1ULL << 39},
    {"CW", 4, 1ULL << 1},
    {"RTTY", 5, 1ULL << 4},
}};

// Data and reversed flavours that decoding programs set: the receiver tunes them as
// the plain mode. Not in the capabilities: Hamlib's client sends them without that.
constexpr std::array<std::pair<std::string_view, uint16_t>, 5> kFlavourTokens{{
    {"PKTUSB", 0},
    {"PKTLSB", 1},
    {"PKTAM", 2},
    {"CWR", 4},
    {"RTTYR", 5},
}};

constexpr std::array<int, kFilterCount> kPassbands{100, 300, 1200, 8000};

// Sidebands and AM pass the widest filter, CW the 0.3 kHz one, FSK the 1.2 kHz one.
constexpr std::array<uint16_t, kModeCount> kNormalFilter{3, 3, 3, 3, 1, 2};

struct AgcLevel {
  int level;  // enum agc_level_e
  uint16_t agc;
};

// The first level of an index is the one a get reports.
constexpr std::array<AgcLevel, 5> kAgcLevels{{
    {2, 0},  // FAST
    {5, 1},  // MEDIUM
    {3, 2},  // SLOW
    {1, 0},  // SUPERFAST
    {7, 2},  // LONG
}};

}  // namespace

std::string_view hamlibModeName(uint16_t mode) {
  for (const ModeToken& t : kModeTokens)
    if (t.mode == mode) return t.token;
  return "";
}

std::optional<uint16_t> panelModeOf(std::string_view token) {
  for (const ModeToken& t : kModeTokens)
    if (t.token == token) return t.mode;
  for (const auto& [flavour, mode] : kFlavourTokens)
    if (flavour == token) return mode;
  return std::nullopt;
}

uint64_t hamlibModeMask() {
  uint64_t mask = 0;
  for (const ModeToken& t : kModeTokens) mask |= t.bit;
  return mask;
}

uint64_t hamlibModeMaskOf(uint16_t mode) {
  uint64_t mask = 0;
  for (const ModeToken& t : kModeTokens)
    if (t.mode == mode) mask |= t.bit;
  return mask;
}

int filterPassband(uint16_t filter) { return filter < kFilterCount ? kPassbands[filter] : 0; }

uint16_t filterForPassband(double hertz) {
  for (uint16_t f = 0; f < kFilterCount; ++f)
    if (kPassbands[f] >= hertz) return f;
  return kFilterCount - 1;
}

uint16_t normalFilter(uint16_t mode) { return mode < kModeCount ? kNormalFilter[mode] : 2; }

// The filters are indexed narrowest first.
std::array<uint16_t, kFilterCount> filtersInHamlibOrder(uint16_t mode) {
  const uint16_t normal = normalFilter(mode);
  std::array<uint16_t, kFilterCount> order{};
  size_t n = 0;
  order[n++] = normal;
  for (uint16_t f = normal; f-- > 0;) order[n++] = f;
  for (uint16_t f = normal + 1; f < kFilterCount; ++f) order[n++] = f;
  return order;
}

int hamlibAgcLevel(uint16_t agc) {
  for (const AgcLevel& a : kAgcLevels)
    if (a.agc == agc) return a.level;
  return 0;  // OFF: a spare position the receiver does not have
}

std::optional<uint16_t> panelAgcOf(int level) {
  for (const AgcLevel& a : kAgcLevels)
    if (a.level == level) return a.agc;
  return std::nullopt;
}

}  // namespace pr2250
