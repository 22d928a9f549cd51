// SPDX-License-Identifier: GPL-3.0-or-later
// Network gets and sets through RecordBuffer and the panel's two broadcasts.
#include "app/panel_rig.h"

#include "database/frequency_record_file.h"
#include "panel/panel_commands.h"

namespace pr2250 {

PanelData PanelRig::current() {
  toolkit::message(&desktop_, toolkit::evBroadcast, cmGetPanelData, nullptr);
  return decodePanelData(RecordBuffer.Panel);
}

int PanelRig::apply(const PanelData& setting) {
  if (scanRunning_()) return kRigRejected;
  RecordBuffer.Panel = encodePanelData(setting);
  toolkit::message(&desktop_, toolkit::evBroadcast, cmSetPanelData, nullptr);
  return kRigOk;
}

}  // namespace pr2250
