// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric data of the frequency field.
#include "panel/frequency_input_line.h"

#include "panel/format_frequency.h"

namespace pr2250 {

// Carries the frequency as a number beside its dotted text: setData stores the number and derives
// the text, getData returns the number without parsing, so a value shown as asterisks survives the
// round trip.
void FrequencyInputLine::getData(std::span<uint8_t> record) {
  if (record.size() < 4) return;
  const auto u = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(u >> (8 * i));
}

void FrequencyInputLine::setData(std::span<const uint8_t> record) {
  if (record.size() < 4) return;
  const uint32_t u =
      record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
  value = static_cast<int32_t>(u);
  setText(FormatFrequency(value));
  selectAll(true);
}

}  // namespace pr2250
