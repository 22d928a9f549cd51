// SPDX-License-Identifier: GPL-3.0-or-later
// Frame bookkeeping: the last sent data and the frequency-moved notice.
#include "link/frame_builder.h"

#include <cstdlib>

namespace pr2250 {

// Encodes first and returns on a refusal, before the notice and the copy, so a refused setting
// leaves no trace.
std::optional<CommandFrame> BuildCommandFrame(const PanelData& current, int32_t address,
                                              bool panelFocused, PanelData& lastSent,
                                              const std::function<void(int32_t)>& frequencyMoved) {
  std::optional<CommandFrame> frame = encodeCommandFrame(current, address);
  if (!frame) return std::nullopt;
  const int64_t moved = static_cast<int64_t>(current.frequency) - lastSent.frequency;
  if (panelFocused && std::llabs(moved) > 10 && frequencyMoved) frequencyMoved(current.frequency);
  // Copied even when no notice went out, so a run of 10 Hz steps never adds up to one.
  lastSent = current;
  return frame;
}

}  // namespace pr2250
