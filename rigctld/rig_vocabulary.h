// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver's settings in Hamlib's words: mode tokens, filter passbands and AGC
// levels, both ways.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pr2250 {

// Panel mode indices: USB, LSB, AM, ISB, CW, FSK.
inline constexpr int kModeCount = 6;
// Filter indices 0..3: 0.1, 0.3, 1.2, 8.0 kHz.
inline constexpr int kFilterCount = 4;

// The token a get reports for a panel mode index (ISB as ISBUSB, FSK as RTTY); "" for
// an index the receiver does not have.
std::string_view hamlibModeName(uint16_t mode);
// The panel mode index of a Hamlib token (ISBUSB and ISBLSB both name ISB; PKTUSB,
// PKTLSB, PKTAM, CWR and RTTYR name USB, LSB, AM, CW and FSK).
std::optional<uint16_t> panelModeOf(std::string_view token);
// Hamlib's mode bit mask of every token the receiver takes.
uint64_t hamlibModeMask();
// The mask of the tokens that name one panel mode.
uint64_t hamlibModeMaskOf(uint16_t mode);

// The passband in hertz of a filter index; 0 for a spare position.
int filterPassband(uint16_t filter);
// The narrowest filter at least `hertz` wide, so that a passband asked for is never
// cut; the widest when none is that wide.
uint16_t filterForPassband(double hertz);
// The filter a mode normally uses: the one `M mode 0` selects.
uint16_t normalFilter(uint16_t mode);
// A mode's filters in the order Hamlib's clients read them: the normal one, then the
// narrower ones widest first, then the wider ones narrowest first, so that the first
// narrower is "Narrow" and the first wider "Wide".
std::array<uint16_t, kFilterCount> filtersInHamlibOrder(uint16_t mode);

// Hamlib's AGC level numbers (enum agc_level_e) for short, medium and long.
int hamlibAgcLevel(uint16_t agc);
// The panel AGC index of a Hamlib level, when the receiver has one like it.
std::optional<uint16_t> panelAgcOf(int level);

}  // namespace pr2250
