// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and their frames: a titled border, a close icon, moving by mouse or
// keyboard, zooming, and the minimum window size.
#pragma once

#include <string>

#include "platform/toolkit/group.h"

namespace toolkit {

// Window flags.
inline constexpr uint8_t wfMove = 0x01;
inline constexpr uint8_t wfGrow = 0x02;
inline constexpr uint8_t wfClose = 0x04;
inline constexpr uint8_t wfZoom = 0x08;

class Window;

// The border of a window, with its title and icons; fills the interior too.
class Frame : public View {
 public:
  explicit Frame(const Rect& bounds);
  void draw() override;
  void handleEvent(Event& event) override;

 private:
  Window* window() const;
  bool trackCloseIcon(Event& event);
};

class Window : public Group {
 public:
  Window(const Rect& bounds, std::string title);

  uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  Frame* frame() const { return frame_; }

  // Closes the window if its validity query for close agrees.
  virtual void close();
  void zoom();
  // Moves (or, with grow, resizes) the window by the mouse until the button is
  // released, or by the keyboard until Enter (Esc puts it back).
  void dragByMouse(Event& event, bool grow);
  void dragByKeyboard();

  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  void sizeLimits(Point& min, Point& max) const override;
  Palette getPalette() const override;
  // The frame follows the window's size.
  void changeBounds(const Rect& bounds) override;

  // True once the operator moved or resized the window by mouse or keyboard.
  bool movedByOperator() const { return movedByOperator_; }

  // The smallest size a window can be given: a one-line notice in a frame.
  static constexpr Point kMinimumSize{16, 3};

 private:
  std::string title_;
  Frame* frame_ = nullptr;
  Rect zoomRect_;
  bool followingSelection_ = false;
  bool movedByOperator_ = false;
};

}  // namespace toolkit
