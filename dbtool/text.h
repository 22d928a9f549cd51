// SPDX-License-Identifier: GPL-3.0-or-later
// Text between the data files' CP437 bytes and the world outside: UTF-8 for terminals and
// the traded list formats, ISO-8859-1 for schedules. A comment's CR LF pairs become '\n'
// on the way out and come back as CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/visible_text.h"

namespace pr2250::dbtool {

std::u32string DecodeLatin1(std::string_view in);

// CP437 bytes as UTF-8, each byte its visible glyph: no control character ever comes out
// (0x00 shows as a blank).
std::string VisibleText(std::string_view cp437);
// A comment as UTF-8: CR LF pairs as '\n', every other byte its visible glyph.
std::string CommentText(std::string_view cp437);
// The comment up to its first CR LF.
std::string_view FirstLine(std::string_view cp437);

struct Cp437Text {
  std::string bytes;  // the CP437 text when ok
  bool ok = true;
  char32_t refused = 0;  // the first character CP437 cannot hold
};
// Unicode text in CP437, each character by its glyph. With `lineBreaks` a line break
// ("\r\n", "\n" or "\r") becomes CR LF; without, it cannot be held.
Cp437Text ToCp437(std::u32string_view text, bool lineBreaks);
// The same into `into`, whose bytes keep the room they took.
void ToCp437(std::u32string_view text, bool lineBreaks, Cp437Text* into);

// A message that may carry text from a file, made safe to print: bytes that are not
// UTF-8 and control characters (C0, DEL, C1) become \xNN, a backslash is doubled, and
// under kAscii every other non-ASCII character becomes \xNN or U+XXXX.
std::string TerminalSafe(std::string_view utf8, platform::TextCharset charset);

// "U+0009" for a character in a message.
std::string CodePointName(char32_t c);

}  // namespace pr2250::dbtool
