// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 codec: what is well-formed, how much of a broken text one step takes, and
// every length encoded and decoded back.
#include "platform/terminal/utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf8Test, OneCharacterAtTheFront) {
  const struct {
    std::string_view text;
    Utf8Char expected;
  } cases[] = {
      {"a", {U'a', 1, true}},
      {"\xC3\xA9x", {U'\u00E9', 2, true}},
      {"\xE2\x82\xAC", {U'\u20AC', 3, true}},
      {"\xF0\x9D\x84\x9E", {U'\U0001D11E', 4, true}},
      {"\xC0\xAF", {0, 2, false}},          // overlong '/'
      {"\xED\xA0\x80", {0, 3, false}},      // a surrogate
      {"\xF4\x90\x80\x80", {0, 4, false}},  // above U+10FFFF
      {"\xE2\x82", {0, 2, false}},          // cut short at the end
      {"\xE2(x", {0, 1, false}},            // a lead byte without its continuation
      {"\x80z", {0, 1, false}},             // a stray continuation byte
      {"\xFF", {0, 1, false}},
  };
  for (const auto& c : cases) {
    const Utf8Char got = frontUtf8Char(c.text);
    EXPECT_EQ(got.valid, c.expected.valid) << c.text;
    EXPECT_EQ(got.length, c.expected.length) << c.text;
    if (c.expected.valid) {
      EXPECT_EQ(got.codePoint, c.expected.codePoint) << c.text;
    }
  }
}

TEST(Utf8Test, WholeTextsAreDecodedOnlyWhenWellFormed) {
  std::u32string out;
  for (const char* bad :
       {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\x80", "\xFF", "ok\xC3"})
    EXPECT_FALSE(decodeUtf8(bad, &out)) << bad;
  ASSERT_TRUE(decodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", &out));
  EXPECT_EQ(out, U"a\u00E9\u20AC\U0001D11E");
}

TEST(Utf8Test, EveryLengthComesBack) {
  for (const char32_t c :
       {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    appendUtf8(text, c);
    std::u32string back;
    ASSERT_TRUE(decodeUtf8(text, &back)) << static_cast<unsigned>(c);
    EXPECT_EQ(back, std::u32string(1, c));
  }
}

}  // namespace
}  // namespace platform
