// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the status gadgets show: the month names in the operator's language, the
// DOS packed date, the date text and two-digit numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/clock.h"
#include "platform/system/translation.h"

namespace pr2250 {

// The context of the month names in the catalogue.
inline constexpr const char* kMonthContext = "month";
// Month 1 to 12 is entry month - 1: the English three-letter abbreviations, which the
// catalogue turns into the operator's ("mei" in Dutch).
inline constexpr std::array<const char*, 12> MonthNames = {
    platform::translatableIn("month", "Jan"), platform::translatableIn("month", "Feb"),
    platform::translatableIn("month", "Mar"), platform::translatableIn("month", "Apr"),
    platform::translatableIn("month", "May"), platform::translatableIn("month", "Jun"),
    platform::translatableIn("month", "Jul"), platform::translatableIn("month", "Aug"),
    platform::translatableIn("month", "Sep"), platform::translatableIn("month", "Oct"),
    platform::translatableIn("month", "Nov"), platform::translatableIn("month", "Dec")};

// The name of month 1 to 12 as the date shows it: exactly five characters, the
// translated abbreviation (fitted to three) between two blanks; " ??? " for another.
std::string monthText(int month);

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
