// SPDX-License-Identifier: GPL-3.0-or-later
// Raw input as the device delivers it: keys already translated to PC BIOS key
// codes, mouse presses with their cell position. Double clicks are the toolkit's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/toolkit/geometry.h"

namespace toolkit {

struct InputEvent {
  enum class Kind {
    kNone,
    kKey,           // keyCode holds the BIOS code: scan code << 8 | character
    kMousePress,    // where, buttons
    kMouseRelease,  // where, buttons (the ones still held)
    kMouseMove,     // where, buttons held
    kMouseWheel,    // where, wheel: one notch
    kResize,        // the screen changed size
    kTerminate,     // the session must end now: SIGTERM, SIGHUP, SIGINT, terminal gone
  };
  Kind kind = Kind::kNone;
  uint16_t keyCode = 0;
  Point where;
  uint8_t buttons = 0;  // bit 0 left, bit 1 right
  int8_t wheel = 0;     // kMouseWheel: +1 a notch up (away from the operator), -1 down
};

class Input {
 public:
  virtual ~Input() = default;
  // Blocks until input may be waiting or the timeout passes (none: no limit).
  // Returns false on time-out.
  virtual bool wait(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Takes one input without blocking; false when none is waiting.
  virtual bool read(InputEvent& out) = 0;
  // True once the session must end (a termination signal, the terminal gone).
  // Asked before every event, so that the end never waits behind queued input;
  // what is still queued is dropped.
  virtual bool terminationRequested() { return false; }
};

}  // namespace toolkit
