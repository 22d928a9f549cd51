// SPDX-License-Identifier: GPL-3.0-or-later
// Up and Down stepping and the numeric data of the spin line.
#include "panel/spin_input_line.h"

#include <string>

#include "panel/panel_commands.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

// Keeps a 16-bit number and its decimal text in step by writing both through setNumber. In the
// focused line a key press may step the number, redraw it and broadcast to the owner before the
// base class gets the event. Records load and save the number itself, not the text.
void SpinInputLine::setNumber(int16_t number) {
  number_ = number;
  setText(std::to_string(number));
}

void SpinInputLine::getData(std::span<uint8_t> record) {
  if (record.size() < 2) return;
  const auto u = static_cast<uint16_t>(number_);
  record[0] = static_cast<uint8_t>(u & 0xFF);
  record[1] = static_cast<uint8_t>(u >> 8);
}

void SpinInputLine::setData(std::span<const uint8_t> record) {
  if (record.size() < 2) return;
  setNumber(static_cast<int16_t>(record[0] | record[1] << 8));
  selectAll(true);
}

void SpinInputLine::handleEvent(toolkit::Event& event) {
  value = number_;
  if (focused() && event.what == toolkit::evKeyDown) {
    const uint16_t key = event.keyDown.keyCode;
    proposed = value;
    // A number loaded from outside the range can only step back towards it: with 1..15, 20 ignores
    // Up and goes to 19 on Down.
    if (key == toolkit::kb::kUp && value < max_) proposed = static_cast<int16_t>(value + 1);
    if (key == toolkit::kb::kDown && value > min_) proposed = static_cast<int16_t>(value - 1);
    if (proposed != value) {
      setNumber(proposed);
      selectAll(true);
      drawView();
      toolkit::message(owner(), toolkit::evBroadcast, cmPanelChanged, nullptr);
    }
    if (key != toolkit::kb::kTab && key != toolkit::kb::kShiftTab) clearEvent(event);
  }
  InputLine::handleEvent(event);
}

}  // namespace pr2250
