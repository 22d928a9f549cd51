// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion, range check and message of the presets' numeric fields.
#include "app/range_input_line.h"

#include <cstdio>
#include <string>

#include "platform/system/translation.h"
#include "platform/toolkit/message_box.h"

namespace pr2250 {
namespace {

// Moves a numeric field between its text and a four-byte little-endian record slot, and checks the
// number against two bounds before a dialog may act on it. setData and getData go through get32
// and put32, with -1 standing for an empty line. valid parses the text with the same parser as
// getData and sends each refusal through refuse. Since getData turns unreadable text into 0, its
// record can be relied on only once valid has accepted.
void put32(std::span<uint8_t> r, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t get32(std::span<const uint8_t> r) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(r[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string fourCharacters(int16_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%4d", v);
  // The format pads to four characters but doesn't cut, so -12345 prints as six characters and
  // substr leaves "-123".
  return std::string(buffer).substr(0, 4);
}

// Puts `value` in place of the first `placeholder` in `text`, if there is one.
void fillIn(std::string& text, std::string_view placeholder, const std::string& value) {
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::optional<int32_t> ParseFieldNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = digitValue(text[i], hex);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + d;
    // Checking after each digit keeps the next multiplication far inside 64 bits. 2147483648
    // passes here, because a minus sign may still turn it into INT32_MIN; without one, the range
    // test below rejects it.
    if (value > INT32_MAX + int64_t{1}) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string RangeMessage(int16_t minValue, int16_t maxValue) {
  // Translators: {min} and {max} stand for the bounds, each four characters wide.
  std::string text = platform::screenText("The number must be between {min} and {max}.");
  fillIn(text, "{min}", fourCharacters(minValue));
  fillIn(text, "{max}", fourCharacters(maxValue));
  return text;
}

RangeInputLine::RangeInputLine(const toolkit::Rect& bounds, int maxLen, int32_t minValue,
                               int32_t maxValue, EmptyField empty)
    : InputLine(bounds, maxLen),
      MinValue(static_cast<int16_t>(minValue)),
      MaxValue(static_cast<int16_t>(maxValue)),
      empty_(empty) {}

void RangeInputLine::getData(std::span<uint8_t> record) {
  put32(record, text.empty() ? -1 : ParseFieldNumber(text).value_or(0));
}

void RangeInputLine::setData(std::span<const uint8_t> record) {
  const int32_t value = get32(record);
  setText(value == -1 ? std::string() : std::to_string(value));
  selectAll(true);
}

bool RangeInputLine::valid(uint16_t command) {
  if (command == toolkit::cmCancel || command == toolkit::cmValid) return true;
  if (text.empty()) {
    if (empty_ == EmptyField::kRefused) return refuse();
    // The text itself changes here, so a caller that wants -1 for an empty line must call getData
    // before valid. The zero still has to lie within the bounds.
    setText("0");
  }
  const std::optional<int32_t> value = ParseFieldNumber(text);
  if (!value || *value < MinValue || *value > MaxValue) return refuse();
  return InputLine::valid(command);
}

bool RangeInputLine::refuse() {
  select();
  toolkit::messageBox(*this, RangeMessage(MinValue, MaxValue),
                      toolkit::mfError | toolkit::mfOKButton);
  // Selecting the whole text after the box has closed lets the next typed character replace the
  // refused number.
  selectAll(true);
  return false;
}

}  // namespace pr2250
