// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's front panel: the receiver's setting and the line's counts drawn
// into the screen's cells, redrawn whole every time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/screen.h"
#include "sim/simulated_receiver.h"

namespace pr2250::sim {

struct FrontPanelLine {
  std::string path;  // what the console opens: the pseudo-terminal or the device
  std::string link;  // the symbolic link to it; empty when none was made
};

inline constexpr int kFrontPanelWidth = 56;
inline constexpr int kFrontPanelHeight = 14;

// Clears `screen` and draws the panel at its top left corner, cut at its edges.
void drawFrontPanel(const SimulatedReceiver& receiver, const FrontPanelLine& line, int64_t nowMs,
                    toolkit::ScreenBuffer& screen);

// q, Esc, Ctrl+C and Alt+X end the simulator on its front panel.
bool isEndKey(uint16_t keyCode);

}  // namespace pr2250::sim
