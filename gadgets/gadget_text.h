// The texts the status gadgets show: the Dutch month names, the DOS packed date,
// the date text and two-digit numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/clock.h"

namespace pr2250 {

// Month 1 to 12 is entry month - 1; each entry is exactly five characters.
inline constexpr std::array<std::string_view, 12> MonthNames = {" jan ", " feb ", " mrt ", " apr ",
                                                                " mei ", " jun ", " jul ", " aug ",
                                                                " sep ", " okt ", " nov ", " dec "};

// A date as in DOS directory entries: bits 0-4 day, 5-8 month, 9-15 year - 1980.
using PackedDate = uint16_t;

// Packs a date; a year outside 1980..2107 is clamped into that range, because the
// packed form cannot hold it.
PackedDate packDate(int year, int month, int day);
// Today's date from the clock, packed.
PackedDate todayPackedDate(const platform::Clock& clock);

// The date as shown: day without padding, month name, year, at most 11 characters,
// with one blank in front when that is not exactly 11 (" 5 jan 1996").
std::string dateText(PackedDate date);

// The decimal text of `n`, padded with "0" to two characters; longer numbers in full.
std::string TwoDigits(uint16_t n);

}  // namespace pr2250
