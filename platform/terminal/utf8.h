// SPDX-License-Identifier: GPL-3.0-or-later
// The one UTF-8 codec: encoding a code point, and decoding strictly, one character at
// a time or a whole text. Overlong forms, surrogates and values above U+10FFFF are not
// well-formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends the UTF-8 form of `c` (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t c);

struct Utf8Char {
  char32_t codePoint = 0;  // when `valid`
  size_t length = 1;       // the bytes it takes, at least 1; a broken one's lead byte and
                           // the continuation bytes after it
  bool valid = false;
};
// The character at the front of `text`, which is not empty.
Utf8Char frontUtf8Char(std::string_view text);

// The code points of `in`; false when it is not well-formed UTF-8.
[[nodiscard]] bool decodeUtf8(std::string_view in, std::u32string* out);

}  // namespace platform
