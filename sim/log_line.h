// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's log: one line of text per decoded frame or malformed input, made
// to be read by people and split by scripts: timestamp, kind, the bytes in hex, then
// key=value fields.
#pragma once

#include <string>

#include "sim/frame_decoder.h"

namespace pr2250::sim {

// A local date and time to the millisecond.
struct Timestamp {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// "2026-12-22T19:30:01.123".
std::string formatTimestamp(const Timestamp& time);

// Without the newline, for the receiver at `address`:
//   <time> frame BF 67 35 42 B1 08 00 80 address=63 frequency=14235670 mode=FSK
//          filter=1.2kHz agc=medium bfo=128            (one line)
// "other-address" instead of "frame" for a frame meant for another receiver, and
//   <time> malformed BF 0A 00 00 B1 08 00 80 reason="10 Hz digit above 9 (A)"
std::string logLine(const Timestamp& time, const DecodedInput& input, int address);

}  // namespace pr2250::sim
