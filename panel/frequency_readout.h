// SPDX-License-Identifier: GPL-3.0-or-later
// FrequencyReadout: the control panel's boxed frequency display with a digit cursor;
// Left and Right move the cursor, Up and Down step the selected digit, and the wheel
// steps the digit under the pointer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/view.h"

namespace pr2250 {

class FrequencyReadout : public toolkit::View {
 public:
  static constexpr uint8_t kFocusedBoxAttr = 0x7F;
  static constexpr uint8_t kNormalBoxAttr = 0x70;
  static constexpr uint8_t kDigitAttr = 0x1F;
  static constexpr uint8_t kCursorAttr = 0x2F;
  // The largest frequency the eight digit cells can hold.
  static constexpr int32_t kMaxShown = 99'999'999;

  // 14 columns by 3 rows. Selectable, handles the click that selects it, and
  // receives broadcasts.
  explicit FrequencyReadout(const toolkit::Rect& bounds);

  void draw() override;
  void handleEvent(toolkit::Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  size_t dataSize() const override { return 4; }
  // The frequency as re-read from the digits of the display text.
  void getData(std::span<uint8_t> record) override;
  // Stores the frequency (held within 0..kMaxShown) and rebuilds the text; the
  // caller redraws.
  void setData(std::span<const uint8_t> record) override;

  // Adds `step` hertz to the frequency shown; applies it, redraws and returns true when
  // the result lies within 0..29,999,990 Hz, else changes nothing and returns false.
  bool Tune(int32_t step);

  int32_t frequency() const { return frequency_; }
  // As setData with the frequency; the caller redraws.
  void setFrequency(int32_t hertz);
  // The 12 characters between the bars, e.g. " 10.000.000 ".
  const std::string& displayText() const { return displayText_; }

  // 1 = tens of hertz .. 7 = tens of megahertz.
  int16_t cursorDigit = 1;

  // The text shown for a frequency (0..kMaxShown).
  static std::string DisplayTextFor(int32_t hertz);
  // The column of the view under the selected digit.
  static int CursorColumn(int digit);

 private:
  // Has the digits that differ from `before` composed again, the whole readout when
  // its length changed.
  void drawChangedDigits(const std::string& before);
  int32_t digitsValue() const;

  int32_t working_ = 0;
  int32_t frequency_ = 0;
  std::string displayText_;  // always DisplayTextFor(frequency_)
};

}  // namespace pr2250
