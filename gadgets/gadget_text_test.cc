// SPDX-License-Identifier: GPL-3.0-or-later
// The gadgets' texts: month names, packed dates, the date text and two digits.
#include "gadgets/gadget_text.h"

#include <gtest/gtest.h>

#include "platform/system/fake_clock.h"
#include "platform/system/scoped_language.h"

namespace pr2250 {
namespace {

// Five characters are a blank, three letters and a blank. The inner block ends the Dutch language
// before the C one is installed, and the months on either side of 1 to 12 must give the
// placeholder.
TEST(GadgetTextTest, MonthTextsAreFiveCharactersInTheOperatorsLanguage) {
  const char* dutch[] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                         "jul", "aug", "sep", "okt", "nov", "dec"};
  const char* english[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  {
    const platform::ScopedLanguage nl("nl_NL.UTF-8");
    ASSERT_TRUE(nl.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(monthText(m), std::string(" ") + dutch[m - 1] + " ");
  }
  const platform::ScopedLanguage c("C.UTF-8");
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(monthText(m), std::string(" ") + english[m - 1] + " ");
  EXPECT_EQ(monthText(0), " ??? ");
  EXPECT_EQ(monthText(13), " ??? ");
}

TEST(GadgetTextTest, PacksDatesAsDosDoes) {
  EXPECT_EQ(packDate(1995, 5, 25), (1995 - 1980) * 512 + 5 * 32 + 25);
  // Year 0, month 1 in bit 5 and day 1 in bit 0: 32 + 1 = 33, or 0x21.
  EXPECT_EQ(packDate(1980, 1, 1), 0x0021);
  // The largest date that fits: 127 * 512 + 12 * 32 + 31 = 65439, or 0xFF9F.
  EXPECT_EQ(packDate(2107, 12, 31), 0xFF9F);
  EXPECT_EQ(packDate(1970, 3, 4), packDate(1980, 3, 4)) << "years before 1980 are held at 1980";
  EXPECT_EQ(packDate(2200, 3, 4), packDate(2107, 3, 4));
}

TEST(GadgetTextTest, TodayComesFromTheClock) {
  platform::FakeClock clock;
  clock.setLocal({2024, 10, 3, 23, 59, 59, 99});
  EXPECT_EQ(todayPackedDate(clock), packDate(2024, 10, 3));
  // The clock stands at 99 hundredths of the day's last second, so 10 ms more reach midnight and
  // the date must move on.
  clock.advanceMs(10);
  EXPECT_EQ(todayPackedDate(clock), packDate(2024, 10, 4));
}

TEST(GadgetTextTest, DateTextHasOneBlankInFrontOfAOneDigitDay) {
  const platform::ScopedLanguage nl("nl_NL.UTF-8");
  ASSERT_TRUE(nl.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
  struct Case {
    int y, m, d;
    const char* text;
  };
  for (const Case& c : {Case{1995, 10, 3, " 3 okt 1995"}, Case{1995, 10, 13, "13 okt 1995"},
                        Case{1995, 5, 25, "25 mei 1995"}, Case{1996, 1, 5, " 5 jan 1996"},
                        Case{2024, 12, 31, "31 dec 2024"}, Case{1980, 3, 1, " 1 mrt 1980"}}) {
    const std::string text = dateText(packDate(c.y, c.m, c.d));
    EXPECT_EQ(text, c.text);
    // A two-digit day gives 2 + 5 + 4 = 11 characters. A one-digit day gives 10 and gets the blank
    // in front.
    EXPECT_EQ(text.size(), 11u);
  }
}

TEST(GadgetTextTest, DateTextIsEnglishOutsideAnNlLocale) {
  EXPECT_EQ(dateText(packDate(1995, 5, 25)), "25 May 1995");
  EXPECT_EQ(dateText(packDate(1996, 1, 5)), " 5 Jan 1996");
}

TEST(GadgetTextTest, DateTextOfAMonthWithoutNameStaysElevenCharacters) {
  // The dates are packed by hand: 15 is 1995 - 1980, and the four month bits can hold 13 and 0,
  // which name no month.
  EXPECT_EQ(dateText(static_cast<PackedDate>(15 << 9 | 13 << 5 | 25)), "25 ??? 1995");
  EXPECT_EQ(dateText(static_cast<PackedDate>(15 << 9 | 0 << 5 | 2)), " 2 ??? 1995");
}

TEST(GadgetTextTest, TwoDigitsPadsToTwoAndKeepsLongerNumbers) {
  struct Case {
    uint16_t n;
    const char* text;
  };
  // 65535 is the largest uint16_t, so no digit may be cut off.
  for (const Case& c : {Case{0, "00"}, Case{7, "07"}, Case{10, "10"}, Case{59, "59"},
                        Case{123, "123"}, Case{65535, "65535"}}) {
    EXPECT_EQ(TwoDigits(c.n), c.text);
  }
}

}  // namespace
}  // namespace pr2250
