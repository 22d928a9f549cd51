// SPDX-License-Identifier: GPL-3.0-or-later
// Date and number texts of the status gadgets.
#include "gadgets/gadget_text.h"

#include <algorithm>

namespace pr2250 {
namespace {

constexpr int kFirstYear = 1980;
// The year is stored as an offset of 0 to 127, which fits the seven bits above month and day.
constexpr int kLastYear = kFirstYear + 127;
constexpr size_t kDateTextLength = 11;
constexpr size_t kMonthAbbreviationLength = 3;
// Shown for a packed month that no month name belongs to.
constexpr std::string_view kUnknownMonth = " ??? ";

}  // namespace

std::string monthText(int month) {
  if (month < 1 || month > 12) return std::string(kUnknownMonth);
  std::string name = platform::screenTextIn(kMonthContext, MonthNames[month - 1]);
  // Cuts or pads the name to three, so the result is five long, as is the unknown-month text.
  name.resize(kMonthAbbreviationLength, ' ');
  return " " + name + " ";
}

PackedDate packDate(int year, int month, int day) {
  const int y = std::clamp(year, kFirstYear, kLastYear) - kFirstYear;
  // Day takes bits 0-4, month bits 5-8, year offset the bits above: 3 October 1995 gives 15 << 9 |
  // 10 << 5 | 3 = 8003.
  return static_cast<PackedDate>(y << 9 | (month & 0x0F) << 5 | (day & 0x1F));
}

PackedDate todayPackedDate(const platform::Clock& clock) {
  const platform::LocalDateTime now = clock.localNow();
  return packDate(now.year, now.month, now.day);
}

std::string dateText(PackedDate date) {
  const int day = date & 0x1F;
  const int month = date >> 5 & 0x0F;
  const int year = (date >> 9) + kFirstYear;
  std::string text = std::to_string(day);
  text += monthText(month);
  text += std::to_string(year);
  if (text.size() > kDateTextLength) text.resize(kDateTextLength);
  // A one-digit day leaves ten characters, so one leading blank keeps the width: " 3 Oct 1995".
  if (text.size() != kDateTextLength) text.insert(text.begin(), ' ');
  return text;
}

// Pads only: 7 gives "07", while 100 or more keeps all its digits.
std::string TwoDigits(uint16_t n) {
  std::string text = std::to_string(n);
  if (text.size() < 2) text.insert(text.begin(), '0');
  return text;
}

}  // namespace pr2250
