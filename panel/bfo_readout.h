// SPDX-License-Identifier: GPL-3.0-or-later
// BfoReadout: the BFO setting (0..255) as a marker on a 13-cell scale; Left and Right,
// or a wheel notch, move it by one, a click puts it under the mouse. Shown only while the
// mode is CW.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/toolkit/view.h"

namespace pr2250 {

class BfoReadout : public toolkit::View {
 public:
  static constexpr uint8_t kFocusedBoxAttr = 0x7F;
  static constexpr uint8_t kNormalBoxAttr = 0x70;
  static constexpr uint8_t kScaleAttr = 0x1F;
  static constexpr uint16_t kMarkerCell = 0x2FB3;  // attribute 0x2F, character 0xB3
  static constexpr uint16_t kCwMode = 4;

  // 15 columns by 3 rows. Selectable, handles the click that selects it, and
  // receives broadcasts.
  explicit BfoReadout(const toolkit::Rect& bounds);

  // Where cmRefreshPanel reads the receiver mode; it must stay valid as long as the
  // view. Without one the refresh leaves the view as it is.
  void setModeSource(std::function<uint16_t()> mode) { modeSource_ = std::move(mode); }

  void draw() override;
  void handleEvent(toolkit::Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  size_t dataSize() const override { return 4; }
  void getData(std::span<uint8_t> record) override;
  // Stores the value and places the marker; the caller redraws.
  void setData(std::span<const uint8_t> record) override;

  int32_t value() const { return value_; }
  // The marker's offset from the centre cell, -6..+6.
  int16_t marker() const { return marker_; }

 private:
  void setValue(int32_t value);
  void changed();

  std::function<uint16_t()> modeSource_;
  int32_t value_ = 0;
  int16_t marker_ = 0;  // value div 20 - 6, held within -6..+6
};

}  // namespace pr2250
