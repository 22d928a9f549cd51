// SPDX-License-Identifier: GPL-3.0-or-later
// Formatting of the simulator's log lines.
#include "sim/log_line.h"

#include <cstdio>

namespace pr2250::sim {
namespace {

// Turns decoder results into log text. logLine() starts with the timestamp and hex bytes, then
// branches on the kind: malformed input ends with its fault as the quoted reason, a decoded frame
// with its settings as key=value fields. The fields are split at blanks, so the helpers must put
// none inside a value.
std::string hexBytes(std::span<const uint8_t> bytes) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t b : bytes) {
    text += ' ';
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 0xF];
  }
  return text;
}

std::string compactFilterName(Filter filter) {
  std::string name = filterName(filter);
  // Drops the blank, so "1.2 kHz" becomes "1.2kHz"; "spare" has none and stays as it is.
  if (const size_t blank = name.find(' '); blank != std::string::npos) name.erase(blank, 1);
  return name;
}

std::string settingFields(const ReceiverSetting& s) {
  return " address=" + std::to_string(s.address) + " frequency=" + std::to_string(s.frequencyHz) +
         " mode=" + modeName(s.mode) + " filter=" + compactFilterName(s.filter) +
         " agc=" + agcName(s.agc) + " bfo=" + std::to_string(s.bfo);
}

}  // namespace

std::string formatTimestamp(const Timestamp& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

std::string logLine(const Timestamp& time, const DecodedInput& input, int address) {
  std::string line = formatTimestamp(time);
  if (input.kind == DecodedInput::Kind::kMalformed)
    return line + " malformed" + hexBytes(input.bytes) + " reason=\"" + describeFault(input.fault) +
           "\"";
  // Only a decoded frame gets this far, so the setting is read for no malformed input.
  line += input.setting.address == address ? " frame" : " other-address";
  return line + hexBytes(input.bytes) + settingFields(input.setting);
}

}  // namespace pr2250::sim
