// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver-setting words of a record as the traded formats name them: receiver mode,
// IF filter and AGC, with the defaults a row gets when its file does not say.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pr2250::dbtool {

struct CodeName {
  uint16_t code;
  const char* name;
};

inline constexpr uint16_t kUsb = 0, kLsb = 1, kAm = 2, kIsb = 3, kCw = 4, kFsk = 5;
inline constexpr uint16_t kFilter01 = 0, kFilter03 = 1, kFilter12 = 2, kFilter80 = 3;
inline constexpr uint16_t kAgcMedium = 1;
inline constexpr int32_t kDefaultBfo = 128;  // the centre of the BFO scale

std::span<const CodeName> ReceiverModeNames();  // USB LSB AM ISB CW FSK
std::span<const CodeName> FilterNames();        // 0.1 0.3 1.2 8.0 (kHz)
std::span<const CodeName> AgcNames();           // short medium long

// The name of `code` in `table`, or the code as a number when it has none.
std::string CodeText(std::span<const CodeName> table, uint16_t code);
// A name of `table` (letter case ignored) or a number 0..65535.
std::optional<uint16_t> ParseCode(std::span<const CodeName> table, std::string_view text);

// The IF filter a receiver mode gets when the file gives none: 8.0 kHz for voice,
// 0.3 kHz for CW, 1.2 kHz for FSK.
uint16_t DefaultFilter(uint16_t receiverMode);
// The narrowest filter at least as wide as a bandwidth in hertz, so that nothing the
// bandwidth passes is cut; 8.0 kHz when none is that wide or no bandwidth is given.
uint16_t FilterForBandwidth(double hertz);
// The bandwidth of a filter code in hertz; 8000 for the spare codes.
int FilterBandwidth(uint16_t filter);

}  // namespace pr2250::dbtool
