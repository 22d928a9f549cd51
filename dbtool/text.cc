// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and ISO-8859-1 coding and the CP437 glyph mapping of the database tool.
#include "dbtool/text.h"

#include <cstdio>

#include "platform/terminal/cp437.h"

namespace pr2250::dbtool {
namespace {

// Converts between CP437 bytes, UTF-8 and code points, with no state kept between calls. leadOf
// classifies a first byte; DecodeUtf8 uses it to check whole sequences, and TerminalSafe uses both
// to take a message one character at a time. VisibleText and CommentText map bytes to glyphs and
// encode them through AppendUtf8, and ToCp437 goes the other way from decoded code points.
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Continuation bytes expected after a lead byte, and the smallest value the sequence
// may encode (shorter forms are overlong).
struct Lead {
  int continuation;
  char32_t minimum;
  char32_t bits;
};

// Each mask keeps the length prefix and the zero bit after it: 0xE2 & 0xE0 is 0xE0, not 0xC0, so
// 0xE2 starts a three-byte sequence with payload 0x02.
bool leadOf(uint8_t b, Lead* lead) {
  if (b < 0x80) {
    *lead = {0, 0, b};
  } else if ((b & 0xE0) == 0xC0) {
    *lead = {1, 0x80, static_cast<char32_t>(b & 0x1F)};
  } else if ((b & 0xF0) == 0xE0) {
    *lead = {2, 0x800, static_cast<char32_t>(b & 0x0F)};
  } else if ((b & 0xF8) == 0xF0) {
    *lead = {3, 0x10000, static_cast<char32_t>(b & 0x07)};
  } else {
    // Continuation bytes (0x80 to 0xBF) and 0xF8 upwards cannot start a character; `lead` stays
    // unset.
    return false;
  }
  return true;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// On failure `out` keeps the characters decoded before the bad sequence; empty input succeeds with
// empty output.
bool DecodeUtf8(std::string_view in, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < in.size();) {
    Lead lead;
    if (!leadOf(static_cast<uint8_t>(in[i]), &lead)) return false;
    if (in.size() - i < 1 + static_cast<size_t>(lead.continuation)) return false;
    char32_t c = lead.bits;
    for (int k = 1; k <= lead.continuation; ++k) {
      const auto b = static_cast<uint8_t>(in[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      // E2 82 AC grows from 0x02 to 0x82 to 0x20AC, six bits a step.
      c = (c << 6) | (b & 0x3F);
    }
    // The value is known only now: C0 AF comes to 0x2F, under the two-byte minimum of 0x80.
    if (c < lead.minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out->push_back(c);
    i += 1 + static_cast<size_t>(lead.continuation);
  }
  return true;
}

std::u32string DecodeLatin1(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  // Latin-1 values are the code points; without the cast a signed char 0xE9 would become
  // 0xFFFFFFE9.
  for (char ch : in) out.push_back(static_cast<uint8_t>(ch));
  return out;
}

std::string VisibleText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) AppendUtf8(out, platform::cp437ToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

std::string CommentText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (size_t i = 0; i < cp437.size(); ++i) {
    if (cp437[i] == kCr && i + 1 < cp437.size() && cp437[i + 1] == kLf) {
      out.push_back(kLf);
      ++i;
    } else {
      AppendUtf8(out, platform::cp437ToUnicode(static_cast<uint8_t>(cp437[i])));
    }
  }
  return out;
}

// Without a CR LF, find gives npos and the whole text is returned. The view points into the
// caller's bytes.
std::string_view FirstLine(std::string_view cp437) { return cp437.substr(0, cp437.find("\r\n")); }

Cp437Text ToCp437(std::u32string_view text, bool lineBreaks) {
  Cp437Text result;
  result.bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (lineBreaks && (c == U'\r' || c == U'\n')) {
      // CR LF counts as one break, so its LF is skipped here.
      if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      result.bytes += "\r\n";
      continue;
    }
    const std::optional<uint8_t> byte = platform::unicodeToCp437(c);
    if (!byte) {
      // Conversion stops here, with `bytes` holding the text before the refused character.
      result.ok = false;
      result.refused = c;
      return result;
    }
    result.bytes.push_back(static_cast<char>(*byte));
  }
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
    Lead lead;
    std::u32string one;
    const size_t length = leadOf(static_cast<uint8_t>(utf8[i]), &lead)
                              ? 1 + static_cast<size_t>(lead.continuation)
                              : 1;
    if (i + length > utf8.size() || !DecodeUtf8(utf8.substr(i, length), &one)) {
      // Just this byte is escaped and reading resumes at the next, so in E9 2C the comma survives
      // though E9 announces three bytes.
      escapeByte(static_cast<uint8_t>(utf8[i]));
      ++i;
      continue;
    }
    const char32_t c = one[0];
    // Doubled so that a literal \x1B in the text differs from an escaped control byte.
    if (c == U'\\') {
      out += "\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      escapeByte(static_cast<unsigned>(c));
    } else if (c >= 0x80 && charset == platform::TextCharset::kAscii) {
      if (c < 0x100) {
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
