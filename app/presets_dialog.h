// SPDX-License-Identifier: GPL-3.0-or-later
// The PRESET VALUES dialog: the receiver address, the three frequency offsets and
// the serial port, applied to the presets (and the port re-initialised) on OK.
#pragma once

#include <string>

#include "app/preset_record.h"
#include "link/serial_link.h"
#include "platform/toolkit/dialog.h"

namespace pr2250 {

class PresetsDialog : public toolkit::Dialog {
 public:
  // Builds the dialog loaded from `presets`, which OK changes; `link` is re-initialised
  // on OK. Both are borrowed and must outlive the dialog.
  PresetsDialog(const toolkit::Rect& bounds, std::string title, PresetRecord& presets,
                SerialLink& link);

  // OK applies the fields only when every one of them accepts; a refusal keeps
  // the dialog open and the presets as they were.
  void handleEvent(toolkit::Event& event) override;

 private:
  PresetRecord& presets_;
  SerialLink& link_;
};

}  // namespace pr2250
