// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a receiver setting for rigctld sessions that records every change asked
// of it and can refuse them.
#pragma once

#include "rigctld/rig_control.h"

namespace pr2250 {

// A receiver setting that records every change asked of it and can refuse them.
class FakeRig : public RigControl {
 public:
  PanelData current() override { return setting; }
  int apply(const PanelData& s) override {
    if (refusal != kRigOk) return refusal;
    setting = s;
    ++applied;
    return kRigOk;
  }
  // 7.074 MHz, USB, 1.2 kHz filter, medium AGC.
  PanelData setting{7'074'000, 128, 0, 2, 1, 0};
  int refusal = kRigOk;
  int applied = 0;
};

}  // namespace pr2250
