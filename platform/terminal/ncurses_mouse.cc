// SPDX-License-Identifier: GPL-3.0-or-later
// The ncurses terminal's mouse: asking the terminal for reports (button motion, and SGR
// reports where it offers them) and turning them into the toolkit's mouse events, the
// wheel's notches among them.
#include <curses.h>

#include <cstring>

#include "platform/terminal/ncurses_shared.h"
#include "platform/terminal/ncurses_terminal.h"

namespace platform {
namespace {

using ncurses_shared::simpleEvent;
using ncurses_shared::validString;
using toolkit::InputEvent;

constexpr const char* kButtonMotionOn = "\033[?1002h";
constexpr const char* kButtonMotionOff = "\033[?1002l";
// SGR mouse reports (\E[<b;x;yM and m) say where a click was on any column; the
// classic \E[M report cannot beyond column 223.
constexpr const char* kSgrMouseOn = "\033[?1006h";
constexpr const char* kSgrMouseOff = "\033[?1006l";
constexpr const char* kLegacyMouseReport = "\033[M";
constexpr const char* kSgrMouseReport = "\033[<";

// The wheel's notches are presses of buttons 4 (up) and 5 (down), with no release.
constexpr mmask_t kMouseMask = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED |
                               BUTTON3_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED |
                               REPORT_MOUSE_POSITION;

}  // namespace

void NcursesTerminal::setUpMouse() {
  // Every press and release at once: no click synthesis, double clicks are the toolkit's.
  mouseinterval(0);
  if (mousemask(kMouseMask, nullptr) == 0) return;
  // ncurses asks xterm-like terminals only for presses and releases; moves with
  // a button held (to drag a window) need button-event tracking.
  const char* report = tigetstr("kmous");
  if (!validString(report)) return;
  writeRaw(kButtonMotionOn);
  buttonMotion_ = true;
  // Where the terminal type has the classic report (tmux-256color does), the terminal
  // may still offer SGR reports: ask for them. A terminal that does not know the mode
  // goes on with the classic ones. Both are read by the key decoder.
  if (std::strcmp(report, kLegacyMouseReport) != 0) return;
  decoder_.setClassicMousePrefix(report);
  if (key_defined(kSgrMouseReport) != 0) return;
  writeRaw(kSgrMouseOn);
  sgrReports_ = true;
}

void NcursesTerminal::restoreMouse() {
  if (sgrReports_) writeRaw(kSgrMouseOff);
  if (buttonMotion_) writeRaw(kButtonMotionOff);
}

void NcursesTerminal::pushMouse(const SgrMouseReport& report) {
  InputEvent event;
  if (report.motion) {
    if (buttonsHeld_ == 0) return;
    event = simpleEvent(InputEvent::Kind::kMouseMove);
  } else if (report.wheel != 0) {
    event = simpleEvent(InputEvent::Kind::kMouseWheel);
    event.wheel = report.wheel;
  } else if (report.button == 1 || report.button == 2) {
    const bool press = !report.release;
    if (press) buttonsHeld_ |= report.button;
    if (!press) buttonsHeld_ &= ~report.button;
    event = simpleEvent(press ? InputEvent::Kind::kMousePress : InputEvent::Kind::kMouseRelease);
  } else {
    return;  // the middle button, sideways wheels, extra buttons
  }
  event.where = report.where;
  event.buttons = buttonsHeld_;
  pending_.push_back(event);
}

}  // namespace platform
