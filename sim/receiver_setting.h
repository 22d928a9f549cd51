// SPDX-License-Identifier: GPL-3.0-or-later
// What one command frame sets on the receiver, as the receiver reads it: the address
// it is meant for, the frequency in 10 Hz steps, mode, IF filter, AGC and BFO.
#pragma once

#include <cstdint>
#include <string>

namespace pr2250::sim {

enum class Mode : uint8_t { kUsb, kLsb, kAm, kIsb, kCw, kFsk };
enum class Filter : uint8_t { k100Hz, k300Hz, k1200Hz, k8000Hz, kSpare };
enum class Agc : uint8_t { kShort, kMedium, kLong };

struct ReceiverSetting {
  int address = 0;          // 0..127, the low seven bits of the start byte
  int32_t frequencyHz = 0;  // 0..29,999,990, a multiple of 10
  Mode mode = Mode::kUsb;
  Filter filter = Filter::k8000Hz;
  Agc agc = Agc::kLong;
  uint8_t bfo = 0;
  friend bool operator==(const ReceiverSetting&, const ReceiverSetting&) = default;
};

// "USB", "LSB", "AM", "ISB", "CW", "FSK".
const char* modeName(Mode mode);
// "0.1 kHz", "0.3 kHz", "1.2 kHz", "8.0 kHz", "spare".
const char* filterName(Filter filter);
// "short", "medium", "long".
const char* agcName(Agc agc);

// In kilohertz with the two decimals the 10 Hz step needs, so that no point can be
// read as a thousands separator: "14235.67 kHz", "518.00 kHz", "0.00 kHz".
std::string kilohertzText(int32_t hertz);
// In hertz with a point before each group of three, as the console shows frequencies
// (without its leading blanks), then kilohertzText in brackets:
// "14.235.670 (14235.67 kHz)", ".518.000 (518.00 kHz)".
std::string frequencyText(int32_t hertz);

}  // namespace pr2250::sim
