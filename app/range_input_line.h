// SPDX-License-Identifier: GPL-3.0-or-later
// A numeric input line that accepts a whole number between two bounds and says
// so, in the operator's language, when the number is outside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/toolkit/input_line.h"

namespace pr2250 {

// The number a field's text stands for: leading blanks, an optional sign, then
// decimal digits or $ and hexadecimal digits, and nothing after them.
std::optional<int32_t> ParseFieldNumber(std::string_view text);

// "The number must be between    0 and   63." ("Getal moet tussen    0 en   63
// liggen." in Dutch): each bound right-aligned in four characters (cut to four).
std::string RangeMessage(int16_t minValue, int16_t maxValue);

// Whether OK takes an empty line (stored as -1) or refuses it with the range message.
enum class EmptyField { kAccepted, kRefused };

class RangeInputLine : public toolkit::InputLine {
 public:
  // Keeps the low 16 bits of each bound.
  RangeInputLine(const toolkit::Rect& bounds, int maxLen, int32_t minValue, int32_t maxValue,
                 EmptyField empty = EmptyField::kAccepted);

  size_t dataSize() const override { return 4; }
  // Empty text gives -1; text that does not convert gives 0.
  void getData(std::span<uint8_t> record) override;
  // -1 gives empty text; any other value its decimal text, all selected.
  void setData(std::span<const uint8_t> record) override;
  // Cancel and the plain query pass; any other command checks the number and,
  // when it is refused, focuses the line and shows the range message.
  bool valid(uint16_t command) override;

  int16_t MinValue;
  int16_t MaxValue;

 private:
  bool refuse();

  EmptyField empty_;
};

}  // namespace pr2250
