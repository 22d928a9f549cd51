// SPDX-License-Identifier: GPL-3.0-or-later
// CP437 bytes from a data file as text that a command-line program may print: the
// glyphs the console's screen shows, with control bytes as visible escapes, so
// that nothing read from a file can drive the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class TextCharset { kUtf8, kAscii };

// The charset of the user's locale (LC_CTYPE from the environment), without
// changing the program's own locale: kUtf8 only when that is UTF-8.
[[nodiscard]] TextCharset localeCharset();

// Printable ASCII as it is, a backslash doubled; control bytes (0x00-0x1F, 0x7F)
// as \xNN; 0x80-0xFF as their CP437 glyph in UTF-8, or as \xNN under kAscii.
[[nodiscard]] std::string visibleText(std::string_view cp437,
                                      TextCharset charset = TextCharset::kUtf8);

// The terminal columns that text from visibleText() takes: one per character.
[[nodiscard]] int visibleColumns(std::string_view text);

}  // namespace platform
