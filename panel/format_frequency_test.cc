// SPDX-License-Identifier: GPL-3.0-or-later
// FormatFrequency: the dotted layout keeps megahertz, kilohertz and hertz in line.
#include "panel/format_frequency.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

// Checks FormatFrequency at both ends of its range, 0 and 99,999,999, and just outside it, where
// the text has to keep its ten characters.
TEST(FormatFrequencyTest, LinesUpTheGroupsInTenCharacters) {
  const struct {
    int32_t hertz;
    const char* text;
  } cases[] = {
      {12'345'678, "12.345.678"}, {29'999'990, "29.999.990"}, {5'000'000, " 5.000.000"},
      {500'000, "  .500.000"},    {1'000, "  .  1.000"},      {0, "  .   .  0"},
      {99'999'999, "99.999.999"}, {7, "  .   .  7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFrequency(c.hertz), c.text) << c.hertz;
  }
}

TEST(FormatFrequencyTest, ValuesTheLayoutCannotHoldAreMarkedNotMisaligned) {
  // -1 and 100,000,000 are the nearest refused values; the two extremes cover the minus sign and
  // ten digits.
  for (int32_t hertz : {-1, 100'000'000, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(FormatFrequency(hertz), "**.***.***") << hertz;
  }
}

}  // namespace
}  // namespace pr2250
