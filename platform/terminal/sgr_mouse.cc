// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the tail of an SGR mouse report.
#include "platform/terminal/sgr_mouse.h"

#include <array>
#include <charconv>

namespace platform {
namespace {

// Cells and button codes a report may carry; beyond them it is not one.
constexpr int kMaxNumber = 65535;
constexpr int kMotionBit = 32;
constexpr int kWheelBit = 64;          // with the low bits: 0 up, 1 down, 2 and 3 sideways
constexpr int kExtraButtonsBit = 128;  // buttons 8 to 11

}  // namespace

std::optional<SgrMouseReport> parseSgrMouseTail(std::string_view tail) {
  if (tail.empty() || (tail.back() != 'M' && tail.back() != 'm')) return std::nullopt;
  const bool release = tail.back() == 'm';
  tail.remove_suffix(1);
  std::array<int, 3> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) {
    const char* end = tail.data() + tail.size();
    const auto [next, error] = std::from_chars(tail.data(), end, numbers[i]);
    if (error != std::errc{} || next == tail.data() || numbers[i] < 0 || numbers[i] > kMaxNumber) {
      return std::nullopt;
    }
    const bool last = i + 1 == numbers.size();
    if (last ? next != end : (next == end || *next != ';')) return std::nullopt;
    tail.remove_prefix(static_cast<size_t>(next - tail.data()) + (last ? 0 : 1));
  }
  const auto [code, x, y] = numbers;
  if (x < 1 || y < 1) return std::nullopt;
  SgrMouseReport report;
  report.release = release;
  report.motion = (code & kMotionBit) != 0;
  const int group = code & (kWheelBit | kExtraButtonsBit);
  const int low = code & 3;
  if (group == 0) {
    report.button = low == 0 ? 1 : low == 2 ? 2 : 0;
  } else if (group == kWheelBit && !release && !report.motion && low < 2) {
    report.wheel = low == 0 ? 1 : -1;
  }
  report.where = {x - 1, y - 1};
  return report;
}

}  // namespace platform
