// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel's three radio-button clusters (mode, IF filter, AGC): each tells
// the panel of a new value by cmPanelChanged, and Left and Right do nothing in them.
#pragma once

#include <cstdint>

#include "platform/toolkit/cluster.h"

namespace pr2250 {

class PanelCluster : public toolkit::RadioButtons {
 public:
  using RadioButtons::RadioButtons;

  void handleEvent(toolkit::Event& event) override;

  uint16_t previousValue = 0;  // the value at the start of the current event

 protected:
  // Called after the owner was told of a new value.
  virtual void valueChanged() {}
};

// USB, LSB, AM, ISB, CW, FSK (indices 0..5). Shows the BFO readout while CW is chosen.
class ModeCluster : public PanelCluster {
 public:
  static constexpr uint16_t kCw = 4;

  // `bfoReadout` is borrowed: a view of the same dialog that outlives the cluster
  // (it is inserted before it); it may be nullptr.
  ModeCluster(const toolkit::Rect& bounds, toolkit::View* bfoReadout);

 protected:
  void valueChanged() override;

 private:
  toolkit::View* bfoReadout_;
};

// 0.1, 0.3, 1.2, 8.0 kHz and two spare positions (indices 0..5).
class FilterCluster : public PanelCluster {
 public:
  explicit FilterCluster(const toolkit::Rect& bounds);
};

// Short, medium, long and one spare position (indices 0..3).
class AgcCluster : public PanelCluster {
 public:
  explicit AgcCluster(const toolkit::Rect& bounds);
};

}  // namespace pr2250
