// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 encoding and strict decoding.
#include "platform/terminal/utf8.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// What a lead byte announces: the continuation bytes after it, the smallest value the
// sequence may encode (a smaller one is overlong) and the lead's own value bits.
struct Lead {
  size_t continuation;
  char32_t minimum;
  char32_t bits;
};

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
    return false;
  }
  return true;
}

bool isContinuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// How many bytes `in` starts with that are ASCII, eight at a time while it can.
size_t asciiRun(std::string_view in) {
  size_t n = 0;
  for (uint64_t word; n + sizeof word <= in.size(); n += sizeof word) {
    std::memcpy(&word, in.data() + n, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (n < in.size() && static_cast<uint8_t>(in[n]) < 0x80) ++n;
  return n;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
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

Utf8Char frontUtf8Char(std::string_view text) {
  Lead lead;
  if (!leadOf(static_cast<uint8_t>(text[0]), &lead)) return {};
  Utf8Char result{lead.bits, 1, false};
  for (; result.length <= lead.continuation; ++result.length) {
    if (result.length >= text.size() || !isContinuation(text[result.length])) return result;
    result.codePoint = (result.codePoint << 6) | (static_cast<uint8_t>(text[result.length]) & 0x3F);
  }
  const char32_t c = result.codePoint;
  result.valid = c >= lead.minimum && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  return result;
}

bool decodeUtf8(std::string_view in, std::u32string* out) {
  out->resize(in.size());  // at most one character per byte; ASCII fills it exactly
  char32_t* to = out->data();
  for (size_t i = 0; i < in.size();) {
    const size_t ascii = asciiRun(in.substr(i));
    for (size_t k = 0; k < ascii; ++k) to[k] = static_cast<uint8_t>(in[i + k]);
    to += ascii;
    i += ascii;
    if (i == in.size()) break;
    const Utf8Char c = frontUtf8Char(in.substr(i));
    if (!c.valid) {
      out->resize(static_cast<size_t>(to - out->data()));  // what came before it
      return false;
    }
    *to++ = c.codePoint;
    i += c.length;
  }
  out->resize(static_cast<size_t>(to - out->data()));
  return true;
}

}  // namespace platform
