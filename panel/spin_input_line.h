// SPDX-License-Identifier: GPL-3.0-or-later
// SpinInputLine: an input line holding a small whole number that only Up and Down
// change, one step at a time within 1..15 (the dwell time, the panel's reserved word)
// unless given a range of its own.
#pragma once

#include <cstdint>

#include "platform/toolkit/input_line.h"

namespace pr2250 {

class SpinInputLine : public toolkit::InputLine {
 public:
  static constexpr int16_t kMin = 1;
  static constexpr int16_t kMax = 15;

  using InputLine::InputLine;

  // Up and Down step the number and tell the owner by cmPanelChanged; every other
  // key but Tab and Shift+Tab is ignored.
  void handleEvent(toolkit::Event& event) override;
  size_t dataSize() const override { return 2; }
  // The number, signed 16-bit little-endian.
  void getData(std::span<uint8_t> record) override;
  // Shows the number in decimal with nothing in front.
  void setData(std::span<const uint8_t> record) override;

  // The number the text shows.
  int16_t number() const { return number_; }
  void setNumber(int16_t number);
  // The numbers Up and Down step between, kMin..kMax unless set.
  void setRange(int16_t min, int16_t max) {
    min_ = min;
    max_ = max;
  }

  int16_t value = 0;     // the number at the start of the current event
  int16_t proposed = 0;  // the number after the current Up or Down

 private:
  // Kept beside the text so that a number wider than the line (a reserved word read
  // from a record) still comes back unchanged.
  int16_t number_ = 0;
  int16_t min_ = kMin;
  int16_t max_ = kMax;
};

}  // namespace pr2250
