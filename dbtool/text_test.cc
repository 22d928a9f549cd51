// SPDX-License-Identifier: GPL-3.0-or-later
// The CP437 glyph mapping both ways.
#include "dbtool/text.h"

#include <gtest/gtest.h>

#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

// Round-trips single bytes and line breaks between CP437 and Unicode, then compares the escaping
// of terminal messages with literal strings; the tests share no state.
TEST(TextTest, EveryByteButZeroComesBackFromItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::u32string glyphs;
    ASSERT_TRUE(platform::decodeUtf8(VisibleText(byte), &glyphs));
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_GE(glyphs[0], 0x20u) << "byte " << b;  // never a control character
    EXPECT_EQ(ToCp437(glyphs, true).bytes, byte) << "byte " << b;
  }
  // A zero byte shows as a space, so its glyph no longer tells which byte it was; hence the loop
  // starts at 1.
  EXPECT_EQ(VisibleText(std::string(1, '\0')), " ");
}

TEST(TextTest, CommentLineBreaksBecomeNewlinesAndComeBackAsCrLf) {
  // Only the CR LF pair becomes a newline; a lone CR keeps its CP437 glyph, U+266A.
  EXPECT_EQ(CommentText("one\r\ntwo\rthree"), "one\ntwo\u266Athree");
  EXPECT_EQ(ToCp437(U"a\nb\r\nc\rd", true).bytes, "a\r\nb\r\nc\r\nd");
  const Cp437Text refused = ToCp437(U"a\tb", true);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(CodePointName(refused.refused), "U+0009");
  EXPECT_EQ(FirstLine("first\r\nsecond"), "first");
}

TEST(TextTest, MessagesFromFilesCannotDriveTheTerminal) {
  using platform::TextCharset;
  struct Case {
    const char* text;
    TextCharset charset;
    const char* shown;
  };
  // U+009B, valid as two UTF-8 bytes, is escaped once by code point, while the stray byte E9 is
  // escaped as itself. The backslash is doubled, so literal text cannot pass for an escape.
  const Case cases[] = {
      {"mode \"\x1B[2J\"", TextCharset::kUtf8, "mode \"\\x1B[2J\""},
      {"C1 \xC2\x9B and DEL \x7F", TextCharset::kUtf8, "C1 \\x9B and DEL \\x7F"},
      {"not UTF-8 \xE9, a \\", TextCharset::kUtf8, "not UTF-8 \\xE9, a \\\\"},
      {"Espa\xC3\xB1"
       "a \xE2\x82\xAC",
       TextCharset::kUtf8,
       "Espa\xC3\xB1"
       "a \xE2\x82\xAC"},
      {"Espa\xC3\xB1"
       "a \xE2\x82\xAC",
       TextCharset::kAscii, "Espa\\xF1a U+20AC"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.text, c.charset), c.shown) << c.text;
}

}  // namespace
}  // namespace pr2250::dbtool
