// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a SerialLink on a recording device and a fake clock, with the loop's
// deadlines run by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "link/serial_link.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/system/fake_clock.h"

namespace pr2250 {

inline CommandFrame frameOf(uint8_t first) { return {{first, 1, 2, 3, 4, 5, 6, 7}}; }

// Runs resume() at each time it asks for until nothing waits or `untilMs` passes, as the
// event loop does at its deadlines.
inline void resumeUntil(platform::FakeClock& clock, SerialLink& link, int64_t untilMs) {
  while (const auto due = link.resumeDueMs()) {
    if (*due > untilMs) return;
    clock.sleepUntilMs(*due);
    link.resume();
  }
}

class SerialLinkTest : public ::testing::Test {
 protected:
  // Asks for a frame and runs the loop's deadlines until it has had its time.
  void sendInItsTime(const CommandFrame& frame) {
    link_.SendCommandFrame(frame);
    while (const auto due = link_.frameDueMs()) {
      clock_.sleepUntilMs(*due);
      link_.resume();
    }
  }

  platform::FakeClock clock_;
  platform::FakeSerialDevice device_{&clock_};
  SerialLink link_{clock_, device_, {"/dev/a", "/dev/b", "/dev/ttyUSB0", "/dev/d"}};
};

}  // namespace pr2250
