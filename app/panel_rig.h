// The receiver setting network clients see and change: the control panel's, reached
// through the same broadcasts the database dialog uses.
#pragma once

#include "platform/toolkit/view.h"
#include "rigctld/rig_control.h"

namespace pr2250 {

class PanelRig : public RigControl {
 public:
  // `desktop` holds the control panel and must outlive this object.
  explicit PanelRig(toolkit::View& desktop) : desktop_(desktop) {}

  // What the panel holds now, typed changes included.
  PanelData current() override;
  // Puts the setting into the panel like "Tune Receiver" does: it redraws and sends
  // its frame through the link's usual pacing. Refused while a scan owns the receiver.
  int apply(const PanelData& setting) override;

 private:
  toolkit::View& desktop_;
};

}  // namespace pr2250
