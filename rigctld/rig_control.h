// SPDX-License-Identifier: GPL-3.0-or-later
// What a network client reads and changes: the receiver setting as the console holds
// it. The console's side implements it against the control panel.
#pragma once

#include "link/panel_data.h"

namespace pr2250 {

// Hamlib's error numbers, sent on the wire negated ("RPRT -1").
enum RigError : int {
  kRigOk = 0,
  kRigInvalidParameter = -1,  // RIG_EINVAL
  kRigProtocolError = -8,     // RIG_EPROTO
  kRigRejected = -9,          // RIG_ERJCTED
  kRigNotAvailable = -11,     // RIG_ENAVAIL
  kRigInvalidVfo = -16,       // RIG_EVFO
};

class RigControl {
 public:
  virtual ~RigControl() = default;
  // The setting the control panel shows now.
  virtual PanelData current() = 0;
  // Puts `setting` into the control panel, which shows it and sends its frame.
  // Returns kRigOk, or a negative code when the console refuses (a scan owns the
  // receiver); nothing changes then.
  virtual int apply(const PanelData& setting) = 0;
};

}  // namespace pr2250
