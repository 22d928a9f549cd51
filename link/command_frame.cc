// SPDX-License-Identifier: GPL-3.0-or-later
// Command frame encoding: address byte, BCD frequency in 10 Hz steps, filter, AGC,
// mode and BFO codes.
#include "link/command_frame.h"

namespace pr2250 {
namespace {

// Codes by panel index, already shifted into their place in the frame.
constexpr std::array<uint8_t, 6> kModeCodes{0xC, 0x9, 0x6, 0x2, 0xD, 0x8};       // byte 5, 3..0
constexpr std::array<uint8_t, 6> kFilterCodes{0x60, 0x80, 0xA0, 0xC0, 0xC0, 0};  // byte 4, 7..5
constexpr std::array<uint8_t, 4> kAgcCodes{0x14, 0x10, 0x0C, 0x0C};              // byte 4, 4..2

template <size_t N>
uint8_t code(const std::array<uint8_t, N>& table, uint16_t index) {
  return index < N ? table[index] : 0;
}

}  // namespace

std::optional<CommandFrame> encodeCommandFrame(const PanelData& data, int32_t address) {
  if (address < 0 || address > kMaxReceiverAddress) return std::nullopt;
  if (data.frequency < 0 || data.frequency > kMaxFrequencyHz) return std::nullopt;

  // Decimal digits from 10 Hz upwards; the units of hertz are not sent.
  std::array<uint8_t, 7> digit{};
  int32_t rest = data.frequency / 10;
  for (uint8_t& d : digit) {
    d = static_cast<uint8_t>(rest % 10);
    rest /= 10;
  }

  CommandFrame frame;
  auto& b = frame.bytes;
  b[0] = static_cast<uint8_t>(0x80 | address);
  b[1] = static_cast<uint8_t>(digit[0] | digit[1] << 4);
  b[2] = static_cast<uint8_t>(digit[2] | digit[3] << 4);
  b[3] = static_cast<uint8_t>(digit[4] | digit[5] << 4);
  b[4] =
      static_cast<uint8_t>(digit[6] | code(kAgcCodes, data.agc) | code(kFilterCodes, data.filter));
  b[5] = code(kModeCodes, data.mode);
  b[6] = 0;
  b[7] = static_cast<uint8_t>(data.bfo & 0xFF);
  return frame;
}

}  // namespace pr2250
