// SPDX-License-Identifier: GPL-3.0-or-later
// The item texts and the event handling of the panel's clusters.
#include "panel/panel_clusters.h"

#include "panel/panel_commands.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

// Reports a changed selection of the radio buttons: the owner first gets cmPanelChanged, then
// valueChanged lets the cluster react. ModeCluster uses that to show its BFO readout for kCw, hide
// it otherwise and take the focus. Left and Right are kept from the radio buttons and stay
// unconsumed. The other clusters here add their texts and a frame.
void PanelCluster::handleEvent(toolkit::Event& event) {
  previousValue = value;
  const bool sideways =
      event.what == toolkit::evKeyDown &&
      (event.keyDown.keyCode == toolkit::kb::kLeft || event.keyDown.keyCode == toolkit::kb::kRight);
  if (!sideways) RadioButtons::handleEvent(event);
  if (value != previousValue) {
    toolkit::message(owner(), toolkit::evBroadcast, cmPanelChanged, nullptr);
    previousValue = value;
    valueChanged();
  }
}

ModeCluster::ModeCluster(const toolkit::Rect& bounds, toolkit::View* bfoReadout)
    : PanelCluster(bounds, {"     U S B", "     L S B", "      A M", "     I S B", "      C W",
                            "     F S K"}),
      bfoReadout_(bfoReadout) {
  options |= toolkit::ofFramed;
}

void ModeCluster::valueChanged() {
  // A cluster built without a BFO readout skips this and still takes the focus.
  if (bfoReadout_ != nullptr) {
    if (value == kCw) {
      bfoReadout_->show();
    } else {
      bfoReadout_->hide();
    }
  }
  // Hiding the BFO readout may have moved the focus.
  select();
}

FilterCluster::FilterCluster(const toolkit::Rect& bounds)
    : PanelCluster(bounds, {"   0.1 kHz", "   0.3 kHz", "   1.2 kHz", "   8.0 kHz", "    Spare",
                            "    Spare"}) {
  options |= toolkit::ofFramed;
}

AgcCluster::AgcCluster(const toolkit::Rect& bounds)
    : PanelCluster(bounds, {"   Short", "   Medium", "   Long", "   Spare"}) {
  options |= toolkit::ofFramed;
}

}  // namespace pr2250
