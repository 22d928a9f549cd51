// SPDX-License-Identifier: GPL-3.0-or-later
// The CP437 glyph table, its reverse and the ASCII stand-ins.
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>
#include <wchar.h>

#include <clocale>
#include <cwctype>
#include <string>

namespace platform {
namespace {

class Cp437Test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(Cp437Test, EveryByteIsOnePrintableColumn) {
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(std::iswprint(static_cast<wint_t>(glyph))) << "byte " << b;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << "byte " << b;
  }
}

TEST_F(Cp437Test, SpotGlyphs) {
  const struct {
    uint8_t ch;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.ch), c.glyph) << int{c.ch};
}

TEST_F(Cp437Test, GlyphsMapBackToTheirByte) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
  }
  EXPECT_EQ(unicodeToCp437(U' '), 0x20);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in CP437
  EXPECT_EQ(unicodeToCp437(U'\u0100'), std::nullopt);
}

TEST_F(Cp437Test, OnlyTheGlyphsMapToAByte) {
  int found = 0;
  for (char32_t wc = 0; wc <= 0x110000; ++wc) {
    const std::optional<uint8_t> b = unicodeToCp437(wc);
    if (!b) continue;
    ++found;
    EXPECT_EQ(cp437ToUnicode(*b), wc) << std::hex << "U+" << static_cast<uint32_t>(wc);
  }
  EXPECT_EQ(found, 255);  // every byte but 0x00, whose blank is 0x20's
  EXPECT_EQ(unicodeToCp437(0xFFFFFFFF), std::nullopt);
}

TEST_F(Cp437Test, AsciiStandInsArePrintable) {
  for (int b = 0; b < 256; ++b) {
    const char c = cp437ToAscii(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << b;
  }
  const struct {
    uint8_t ch;
    char ascii;
  } cases[] = {{0x00, ' '}, {'A', 'A'},  {'~', '~'},  {0x82, 'e'}, {0x89, 'e'}, {0x9A, 'U'},
               {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'}, {0xDA, '+'}, {0xC5, '+'},
               {0x07, '*'}, {0x10, '>'}, {0x11, '<'}, {0x1E, '^'}, {0x1F, 'v'}, {0x18, '^'},
               {0xFE, '#'}, {0xFB, '*'}, {0xB1, ' '}, {0xDC, ' '}, {0xDF, ' '}, {0xFF, ' '}};
  for (const auto& c : cases) EXPECT_EQ(cp437ToAscii(c.ch), c.ascii) << int{c.ch};
}

TEST_F(Cp437Test, Utf8TextBecomesTheBytesTheScreenDraws) {
  const struct {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"Record is gewijzigd.", "Record is gewijzigd."},
      {"\x03"
       "Caf\u00e9 \u2191\u2193",
       "\x03"
       "Caf\x82 \x18\x19"},
      {"\u20ac 5", "? 5"},          // no euro sign in CP437
      {"a\xC3", "a?"},              // cut short at the end
      {"\xC3(x", "?(x"},            // a lead byte without its continuation
      {"\x80z", "?z"},              // a stray continuation byte
      {"\xC1\x81=", "?="},          // an overlong 'A'
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the Basic Multilingual Plane
  };
  for (const auto& c : cases) EXPECT_EQ(cp437FromUtf8(c.utf8), c.cp437) << c.utf8;
}

// '?' says "no idea"; every byte but the question marks themselves has a stand-in.
TEST_F(Cp437Test, NoByteFallsBackToAQuestionMark) {
  for (int b = 0; b < 256; ++b) {
    if (b == '?' || b == 0xA8) continue;  // 0xA8 is the inverted question mark
    EXPECT_NE(cp437ToAscii(static_cast<uint8_t>(b)), '?') << "byte " << b;
  }
}

}  // namespace
}  // namespace platform
