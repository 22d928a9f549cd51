// SPDX-License-Identifier: GPL-3.0-or-later
// Network gets and sets through the panel's two broadcasts, the setting passed with them.
#include "app/panel_rig.h"

#include "panel/panel_commands.h"

namespace pr2250 {

PanelData PanelRig::current() {
  PanelData setting{};
  toolkit::message(&desktop_, toolkit::evBroadcast, cmGetPanelData, &setting);
  return setting;
}

int PanelRig::apply(const PanelData& setting) {
  if (scanRunning_()) return kRigRejected;
  PanelData wanted = setting;
  toolkit::message(&desktop_, toolkit::evBroadcast, cmSetPanelData, &wanted);
  return kRigOk;
}

}  // namespace pr2250
