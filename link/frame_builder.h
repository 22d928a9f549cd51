// SPDX-License-Identifier: GPL-3.0-or-later
// The encoding of a frame with its bookkeeping: the copy of the last accepted
// setting, and the notice to the database when the operator moved the frequency.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "link/command_frame.h"
#include "link/panel_data.h"

namespace pr2250 {

// Encodes `current` for the receiver at `address`. `lastSent` is the panel's data as of
// the last accepted encoding (all zero before the first). On success, and when the panel
// has the focus and the frequency moved more than 10 Hz since the last accepted frame,
// `frequencyMoved` is called with the new frequency before the frame is returned; then
// `current` becomes `lastSent`. A refused encoding changes nothing.
std::optional<CommandFrame> BuildCommandFrame(const PanelData& current, int32_t address,
                                              bool panelFocused, PanelData& lastSent,
                                              const std::function<void(int32_t)>& frequencyMoved);

}  // namespace pr2250
