// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and ISO-8859-1 coding and the CP437 glyph mapping of the database tool.
#include "dbtool/text.h"

#include <cstdio>

#include "platform/terminal/cp437.h"
#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

// Converts text between the CP437 bytes of the data files, UTF-8 and UTF-32, and escapes messages
// for the terminal. The decoders accept any byte, while ToCp437 can fail and then reports the
// first character it could not place. Line breaks are the special case: CommentText folds CR LF to
// '\n', and ToCp437 writes CR LF again if asked to.
constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

std::u32string DecodeLatin1(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 becomes U+00E9 instead
  // of a huge value.
  for (char ch : in) out.push_back(static_cast<uint8_t>(ch));
  return out;
}

std::string VisibleText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437)
    platform::appendUtf8(out, platform::cp437ToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

std::string CommentText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (size_t i = 0; i < cp437.size(); ++i) {
    // Only the full pair is a line break; a lone CR or LF is shown as its glyph.
    if (cp437[i] == kCr && i + 1 < cp437.size() && cp437[i + 1] == kLf) {
      out.push_back(kLf);
      ++i;
    } else {
      platform::appendUtf8(out, platform::cp437ToUnicode(static_cast<uint8_t>(cp437[i])));
    }
  }
  return out;
}

// Without a CR LF, find gives npos and the whole text is returned. The view shares the caller's
// bytes.
std::string_view FirstLine(std::string_view cp437) { return cp437.substr(0, cp437.find("\r\n")); }

void ToCp437(std::u32string_view text, bool lineBreaks, Cp437Text* into) {
  Cp437Text& result = *into;
  result.ok = true;
  result.refused = 0;
  // Each character is a byte, a line break at most two: the bytes are written in place.
  result.bytes.resize(2 * text.size());
  char* to = result.bytes.data();
  // The inner loop's subtraction is unsigned, so characters below 0x20 wrap to large values and
  // one comparison covers 0x20 to 0x7E.
  for (size_t i = 0; i < text.size(); ++i) {
    // A run of printable ASCII is itself in CP437.
    for (; i < text.size() && text[i] - 0x20 < 0x5F; ++i) *to++ = static_cast<char>(text[i]);
    if (i == text.size()) break;
    const char32_t c = text[i];
    if (lineBreaks && (c == U'\r' || c == U'\n')) {
      // Skipping the LF of a pair keeps "\r\n" from becoming two line breaks.
      if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      *to++ = '\r';
      *to++ = '\n';
      continue;
    }
    const std::optional<uint8_t> byte = platform::unicodeToCp437(c);
    if (!byte) {
      // Cuts the buffer back to what was converted before the refused character.
      result.bytes.resize(static_cast<size_t>(to - result.bytes.data()));
      result.ok = false;
      result.refused = c;
      return;
    }
    *to++ = static_cast<char>(*byte);
  }
  result.bytes.resize(static_cast<size_t>(to - result.bytes.data()));
}

Cp437Text ToCp437(std::u32string_view text, bool lineBreaks) {
  Cp437Text result;
  ToCp437(text, lineBreaks, &result);
  return result;
}

std::string TerminalSafe(std::string_view utf8, platform::TextCharset charset) {
  std::string out;
  out.reserve(utf8.size());
  const auto escapeByte = [&out](unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", value);
    out += buffer;
  };
  for (size_t i = 0; i < utf8.size();) {
    const platform::Utf8Char one = platform::frontUtf8Char(utf8.substr(i));
    if (!one.valid) {
      escapeByte(static_cast<uint8_t>(utf8[i]));
      // Moving on by a single byte lets decoding resume at the next valid character.
      ++i;
      continue;
    }
    const size_t length = one.length;
    const char32_t c = one.codePoint;
    if (c == U'\\') {
      // Doubling keeps a literal "\x41" in the text distinct from an escape made here.
      out += "\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      escapeByte(static_cast<unsigned>(c));
    } else if (c >= 0x80 && charset == platform::TextCharset::kAscii) {
      if (c < 0x100) {
        // é becomes \xE9 here, while € is past 0xFF and becomes U+20AC.
        escapeByte(static_cast<unsigned>(c));
      } else {
        out += CodePointName(c);
      }
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string CodePointName(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

}  // namespace pr2250::dbtool
