// SPDX-License-Identifier: GPL-3.0-or-later
// The PC character set as a terminal shows it: CP437 bytes to Unicode glyphs, the
// way back for typed characters, and a plain-ASCII stand-in for non-UTF-8 locales.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a CP437 byte. Every byte has a printable glyph of width one
// (0x00 a blank, 0x01-0x1F and 0x7F the PC's symbols), so no byte of a data
// file ever reaches the terminal as a control character.
char32_t cp437ToUnicode(uint8_t ch);

// The CP437 byte whose glyph is `wc`, if CP437 has one. A blank gives 0x20, never 0x00.
std::optional<uint8_t> unicodeToCp437(char32_t wc);

// UTF-8 text (a translated message) as the CP437 bytes the screen draws: ASCII as
// it is, every other character as its CP437 byte, '?' where CP437 has none or the
// UTF-8 is broken.
std::string cp437FromUtf8(std::string_view utf8);

// CP437 text (a mode name, a comment) as UTF-8 for the world outside: ASCII as it
// is, every other byte as its glyph.
std::string utf8FromCp437(std::string_view cp437);

// A printable ASCII character standing for a CP437 byte, for terminals that are
// not UTF-8: itself for 0x20-0x7E, the letter without its accent, '*' for the
// radio mark, < > ^ v for arrows, + - | for box drawing, ' ' for 0x00 and shades.
char cp437ToAscii(uint8_t ch);

}  // namespace platform
