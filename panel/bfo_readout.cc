// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing, keys, mouse and wheel of the BFO scale.
#include "panel/bfo_readout.h"

#include <algorithm>

#include "panel/panel_commands.h"
#include "platform/toolkit/draw_buffer.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

// Draws a three-row box with a marker and turns keys, wheel notches and clicks into a BFO value.
// Input goes through setValue, which stores the value and derives the marker, and then through
// changed, which tells the owner before redrawing. Data loaded with setData stops after setValue,
// so it neither announces nor draws. A refresh broadcast shows or hides the view by the mode it
// reads.
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3, kTeeDown = 0xC2, kTeeUp = 0xC1;
constexpr int kWidth = 15;
constexpr int kCentre = 7;
constexpr int32_t kMaxValue = 255;

}  // namespace

BfoReadout::BfoReadout(const toolkit::Rect& bounds) : View(bounds) {
  options |= toolkit::ofSelectable | toolkit::ofFirstClick;
  eventMask |= toolkit::evBroadcast | toolkit::evMouseWheel;
}

// Integer division puts twenty values on a cell: 128 / 20 - 6 is 0, the centre, and 255 gives +6.
// value_ itself stays unclamped, so getData hands back what setData took in.
void BfoReadout::setValue(int32_t value) {
  value_ = value;
  // A damaged record may hold a value outside 0..255: the marker stays on the scale.
  marker_ = static_cast<int16_t>(std::clamp(value / 20 - 6, -6, 6));
}

void BfoReadout::draw() {
  const uint8_t box = focused() ? kFocusedBoxAttr : kNormalBoxAttr;
  toolkit::DrawBuffer top;
  top.moveChar(0, kHorizontal, box, kWidth);
  top.putChar(0, kTopLeft);
  top.moveStr(2, "BFO", box);
  top.putChar(kCentre, kTeeDown);
  top.putChar(kWidth - 1, kTopRight);
  writeLine(0, 0, kWidth, 1, top);

  toolkit::DrawBuffer scale;
  scale.moveChar(0, kVertical, box, 1);
  scale.moveChar(1, ' ', kScaleAttr, kWidth - 2);
  scale.moveChar(kWidth - 1, kVertical, box, 1);
  scale.moveChar(kCentre + marker_, kMarkerCell & 0xFF, kMarkerCell >> 8, 1);
  writeLine(0, 1, kWidth, 1, scale);

  toolkit::DrawBuffer bottom;
  bottom.moveChar(0, kHorizontal, box, kWidth);
  bottom.putChar(0, kBottomLeft);
  bottom.putChar(kCentre, kTeeUp);
  bottom.putChar(kWidth - 1, kBottomRight);
  writeLine(0, 2, kWidth, 1, bottom);
}

void BfoReadout::getData(std::span<uint8_t> record) {
  if (record.size() < 4) return;
  const auto u = static_cast<uint32_t>(value_);
  for (size_t i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(u >> (8 * i));
}

void BfoReadout::setData(std::span<const uint8_t> record) {
  if (record.size() < 4) return;
  // The top byte is widened to unsigned before its shift: a byte promotes to int, where 0x80 << 24
  // would not fit.
  const uint32_t u =
      record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
  setValue(static_cast<int32_t>(u));
}

// Call it after setValue: the owner may read the new value back through getData while handling the
// broadcast.
void BfoReadout::changed() {
  toolkit::message(owner(), toolkit::evBroadcast, cmPanelChanged, nullptr);
  drawView();
}

void BfoReadout::handleEvent(toolkit::Event& event) {
  if (event.what == toolkit::evBroadcast && event.message.command == cmRefreshPanel) {
    if (modeSource_) {
      if (modeSource_() == kCwMode) {
        show();
      } else {
        hide();
      }
    }
  } else if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kLeft) {
    // Cleared even at 0, so the key is consumed at the end of the scale too.
    clearEvent(event);
    if (value_ > 0) {
      setValue(value_ - 1);
      changed();
    }
  } else if (event.what == toolkit::evKeyDown && event.keyDown.keyCode == toolkit::kb::kRight) {
    clearEvent(event);
    if (value_ < kMaxValue) {
      setValue(value_ + 1);
      changed();
    }
  } else if (event.what == toolkit::evMouseWheel && containsMouse(event)) {
    // A notch up moves the BFO one step as Right does, down as Left does.
    clearEvent(event);
    const bool up = event.mouse.wheel > 0;
    if (up ? value_ < kMaxValue : value_ > 0) {
      setValue(value_ + (up ? 1 : -1));
      changed();
    }
  } else if (event.what == toolkit::evMouseDown && containsMouse(event)) {
    const int x = makeLocal(event.mouse.where).x;
    if (x >= 1 && x <= kWidth - 2) {
      // Column 1 gives 0, column 7 gives 120 and column 13 gives 240; 241..255 take the keys or
      // the wheel. The event stays uncleared, so View::handleEvent still sees the click.
      setValue(20 * (x - 1));
      changed();
    }
  }
  View::handleEvent(event);
}

void BfoReadout::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  // The box changes colour with the focus.
  if ((flags & toolkit::sfFocused) != 0) drawView();
}

}  // namespace pr2250
