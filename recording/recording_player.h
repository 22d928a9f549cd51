// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a hold's recording for the HEARD window without holding up the loop: the file is
// read and the device written by a thread of the player's own.
#pragma once

#include <string>

namespace pr2250 {

class RecordingPlayer {
 public:
  virtual ~RecordingPlayer() = default;
  // Starts playing the file at `path`, after stopping what plays; returns at once.
  virtual void play(const std::string& path) = 0;
  // Stops what plays; returns at once.
  virtual void stop() = 0;
  // The path of what plays now, empty when nothing does.
  virtual std::string playing() const = 0;
  // Why the last play ended before the file's end ("no such file"); empty when it did not.
  virtual std::string failure() const = 0;
};

}  // namespace pr2250
