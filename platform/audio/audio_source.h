// SPDX-License-Identifier: GPL-3.0-or-later
// A source of captured audio for the event loop: mono 16-bit samples at the rate the
// device gives, read without ever blocking. The loop polls its descriptors beside the
// terminal's and its owner calls service() at the next idle call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/wake_source.h"

namespace platform {

class AudioSource : public WakeSource {
 public:
  // Samples per second, 8000 to 48000; that of the last opening while the device is lost.
  virtual int rate() const = 0;
  // Appends what was captured since the last call to `samples`; a device that went away
  // is closed and tried again now and then, and a device that came back is read again.
  virtual void service(std::vector<int16_t>& samples) = 0;
  // False while the device is lost; `lostReason()` then tells why, in a few words.
  virtual bool capturing() const = 0;
  virtual const std::string& lostReason() const = 0;
  // When service() is due without any descriptor becoming ready (monotonic ms): the
  // next try at a lost device, or the next block of a device that delivers faster than
  // real time. None: only on readiness.
  virtual std::optional<int64_t> dueMs() const = 0;
};

}  // namespace platform
