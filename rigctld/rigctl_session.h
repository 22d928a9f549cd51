// SPDX-License-Identifier: GPL-3.0-or-later
// One client of the rigctld protocol (Hamlib's "NET rigctl"): the request stream of
// its connection in, the reply bytes out. No sockets here; the server feeds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rigctld/rig_control.h"

namespace pr2250 {

class RigctlSession {
 public:
  // The longest request line taken; a longer one is answered with an error and the
  // connection closed.
  static constexpr size_t kMaxLineLength = 1024;

  // `rig` must outlive the session.
  explicit RigctlSession(RigControl& rig) : rig_(rig) {}

  // Takes the bytes as received (any split, "\n" or "\r\n" line ends) and appends
  // the replies of every complete line to `out`. Returns false when the connection is
  // to close once `out` is sent: after q or Q, or a line over the limit.
  [[nodiscard]] bool receive(std::string_view bytes, std::string& out);

 private:
  // Runs the commands of one line; false when one of them ends the connection.
  bool executeLine(std::string_view line, std::string& out);

  RigControl& rig_;
  std::string line_;  // the part of a line received so far
  // The mode token this client set when a get would name the mode otherwise.
  std::string modeFlavour_;
};

}  // namespace pr2250
