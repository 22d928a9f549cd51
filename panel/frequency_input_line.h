// SPDX-License-Identifier: GPL-3.0-or-later
// FrequencyInputLine: an input line that shows a frequency in hertz in the dotted
// layout of FormatFrequency and carries it as a number (the entry dialog's field).
#pragma once

#include <cstdint>

#include "platform/toolkit/input_line.h"

namespace pr2250 {

class FrequencyInputLine : public toolkit::InputLine {
 public:
  using InputLine::InputLine;

  size_t dataSize() const override { return 4; }
  // The number last given by setData, signed 32-bit little-endian.
  void getData(std::span<uint8_t> record) override;
  // Keeps the number and shows FormatFrequency of it.
  void setData(std::span<const uint8_t> record) override;

  int32_t value = 0;  // the frequency last given to the line
};

}  // namespace pr2250
