// SPDX-License-Identifier: GPL-3.0-or-later
// Command frames as the end-to-end tests read them off the pseudo-terminal COM port:
// their size, how long to wait for one, and the settings a frame carries.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace e2e {

inline constexpr size_t kFrameSize = 8;
// Generous: a loaded machine may be slow to start the console.
inline constexpr std::chrono::milliseconds kFrameWait{10'000};
// Long enough for a stray frame to show up.
inline constexpr std::chrono::milliseconds kQuiet{300};

// The frequency a frame carries: BCD digits of 10 Hz in bytes 1..3 and bits 1..0 of byte 4.
inline int32_t frameHertz(const uint8_t* f) {
  const int digits[7] = {f[1] & 0xF, f[1] >> 4, f[2] & 0xF, f[2] >> 4,
                         f[3] & 0xF, f[3] >> 4, f[4] & 0x3};
  int32_t tens = 0;
  for (int i = 6; i >= 0; --i) tens = tens * 10 + digits[i];
  return tens * 10;
}

// The codes of the rest of the setting.
inline int frameModeCode(const uint8_t* f) { return f[5] & 0xF; }
inline int frameFilterCode(const uint8_t* f) { return f[4] >> 5; }
inline int frameAgcCode(const uint8_t* f) { return (f[4] >> 2) & 0x7; }

}  // namespace e2e
