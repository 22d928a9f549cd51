// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver setting network clients see and change: the control panel's, reached
// through the same broadcasts the database dialog uses.
#pragma once

#include <functional>

#include "platform/toolkit/view.h"
#include "rigctld/rig_control.h"

namespace pr2250 {

class PanelRig : public RigControl {
 public:
  // `desktop` holds the control panel and must outlive this object; `scanRunning`
  // tells whether a scan is stepping the receiver now.
  PanelRig(toolkit::View& desktop, std::function<bool()> scanRunning)
      : desktop_(desktop), scanRunning_(std::move(scanRunning)) {}

  // What the panel holds now, typed changes included.
  PanelData current() override;
  // Puts the setting into the panel like "Tune Receiver" does: it redraws and sends
  // its frame through the link's usual pacing. Refused while a scan steps the receiver.
  int apply(const PanelData& setting) override;

 private:
  toolkit::View& desktop_;
  std::function<bool()> scanRunning_;
};

}  // namespace pr2250
