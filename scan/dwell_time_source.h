// SPDX-License-Identifier: GPL-3.0-or-later
// What the scan-timer start broadcast carries: the dialog whose dwell time becomes
// the clock's tick interval.
#pragma once

#include <cstdint>

namespace pr2250 {

class DwellTimeSource {
 public:
  virtual ~DwellTimeSource() = default;
  // Seconds between two scan steps.
  virtual int16_t dwellTime() const = 0;
};

}  // namespace pr2250
