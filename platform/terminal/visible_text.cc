// SPDX-License-Identifier: GPL-3.0-or-later
// CP437 bytes as printable UTF-8 or ASCII text.
#include "platform/terminal/visible_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>

#include "platform/terminal/cp437.h"
#include "platform/terminal/utf8.h"

namespace platform {
namespace {

// Turns CP437 bytes into text with no raw control bytes, and counts the columns that text takes.
// localeCharset() chooses between UTF-8 glyphs and plain ASCII escapes for visibleText().
void appendEscape(std::string& out, unsigned char byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

}  // namespace

TextCharset localeCharset() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  // A locale the system does not know falls back to ASCII.
  if (user == static_cast<locale_t>(0)) return TextCharset::kAscii;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0;
  // Freed only after the comparison, as the codeset name may belong to the locale.
  freelocale(user);
  return utf8 ? TextCharset::kUtf8 : TextCharset::kAscii;
}

std::string visibleText(std::string_view cp437, TextCharset charset) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested before the printable range, which would otherwise let 0x5C through single.
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else if (byte >= 0x80 && charset == TextCharset::kUtf8) {
      appendUtf8(out, cp437ToUnicode(byte));
    } else {
      appendEscape(out, byte);
    }
  }
  return out;
}

int visibleColumns(std::string_view text) {
  int columns = 0;
  for (const char c : text) {
    // Skips continuation bytes: C3 A9 counts once, for C3.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

}  // namespace platform
