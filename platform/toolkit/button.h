// SPDX-License-Identifier: GPL-3.0-or-later
// Push buttons: a ~X~ title, a command, and the default-button role that Enter
// in the dialog presses. Drawn with a shadow; the press shows while the mouse
// holds it.
#pragma once

#include <string>

#include "platform/toolkit/view.h"

namespace toolkit {

// Button flags.
inline constexpr uint8_t bfNormal = 0x00;
inline constexpr uint8_t bfDefault = 0x01;    // pressed by Enter (the cmDefault broadcast)
inline constexpr uint8_t bfLeftJust = 0x02;   // title at the left instead of centred
inline constexpr uint8_t bfBroadcast = 0x04;  // the command goes to the owner as a broadcast

class Button : public View {
 public:
  Button(const Rect& bounds, std::string title, uint16_t command, uint8_t flags);

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;

  // Sends the command: queued as a command event (info nullptr), or with
  // bfBroadcast delivered to the owner at once with the button as info.
  virtual void press();

  const std::string& title() const { return title_; }
  uint16_t command() const { return command_; }
  uint8_t flags() const { return flags_; }
  // True while Enter presses this button: the default button while no other
  // button has the focus, or a normal button while it has the focus.
  bool amDefault() const { return amDefault_; }

 protected:
  void drawState(bool down);
  // A normal button takes (or gives back) the default role from the dialog's
  // default button.
  void makeDefault(bool enable);

 private:
  std::string title_;
  uint16_t command_;
  uint8_t flags_;
  bool amDefault_;
  bool down_ = false;  // shown pressed while the mouse holds it
};

}  // namespace toolkit
