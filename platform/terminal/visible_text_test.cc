// SPDX-License-Identifier: GPL-3.0-or-later
// Text from data files as command-line programs print it.
#include "platform/terminal/visible_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(VisibleTextTest, ControlBytesBecomeEscapesAndTheRestGlyphs) {
  const struct {
    std::string_view cp437;
    TextCharset charset;
    const char* shown;
  } cases[] = {
      {"USB", TextCharset::kUtf8, "USB"},
      // A title change, a terminal reset and a bell, as a TRANSMIS.MOD may hold them.
      {"\x1b]0;owned\x07", TextCharset::kUtf8, "\\x1B]0;owned\\x07"},
      {"\x1b"
       "c",
       TextCharset::kUtf8, "\\x1Bc"},
      {std::string_view("A\0B", 3), TextCharset::kUtf8, "A\\x00B"},
      {"\x7f", TextCharset::kUtf8, "\\x7F"},
      {"C:\\x1B", TextCharset::kUtf8, "C:\\\\x1B"},
      {"Caf\x82 \xCD\xB3", TextCharset::kUtf8, "Caf\u00e9 \u2550\u2502"},
      // An 8-bit byte could be a C1 control (0x9B is CSI) on a terminal that is not UTF-8.
      {"Caf\x82 \x9b", TextCharset::kAscii, "Caf\\x82 \\x9B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visibleText(c.cp437, c.charset), c.shown) << c.shown;
  }
}

TEST(VisibleTextTest, NoByteReachesTheTerminalAsAControl) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const TextCharset charset : {TextCharset::kUtf8, TextCharset::kAscii}) {
    const std::string shown = visibleText(all, charset);
    for (size_t i = 0; i < shown.size(); ++i) {
      const auto byte = static_cast<unsigned char>(shown[i]);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "at " << i;
      if (charset == TextCharset::kAscii) {
        EXPECT_LT(byte, 0x80) << "at " << i;
      }
    }
  }
}

TEST(VisibleTextTest, ColumnsCountCharactersNotBytes) {
  EXPECT_EQ(visibleColumns(visibleText("Caf\x82\xCD")), 5);
  EXPECT_EQ(visibleColumns(visibleText("\x1b")), 4);
}

}  // namespace
}  // namespace platform
