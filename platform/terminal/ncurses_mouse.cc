// SPDX-License-Identifier: GPL-3.0-or-later
// The ncurses terminal's mouse: asking the terminal for reports (button motion, and SGR
// reports where it offers them) and turning them into the toolkit's mouse events, the
// wheel's notches among them.
#include <curses.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/ncurses_shared.h"
#include "platform/terminal/ncurses_terminal.h"

namespace platform {
namespace {

using ncurses_shared::kEscapeDelayMs;
using ncurses_shared::kFirstOwnKeyCode;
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
// The longest SGR report tail we take: three numbers, two semicolons and the end.
constexpr int kMaxSgrTail = 24;

// What each mouse report means: press and release change the buttons held; the wheel's
// notches arrive as presses of buttons 4 (up) and 5 (down), with no release.
struct MouseAction {
  mmask_t mask;
  InputEvent::Kind kind;
  uint8_t button;
  int8_t wheel;
};
constexpr std::array<MouseAction, 7> kMouseActions = {{
    {BUTTON1_PRESSED, InputEvent::Kind::kMousePress, 1, 0},
    {BUTTON1_RELEASED, InputEvent::Kind::kMouseRelease, 1, 0},
    {BUTTON3_PRESSED, InputEvent::Kind::kMousePress, 2, 0},
    {BUTTON3_RELEASED, InputEvent::Kind::kMouseRelease, 2, 0},
    {BUTTON4_PRESSED, InputEvent::Kind::kMouseWheel, 0, 1},
    {BUTTON5_PRESSED, InputEvent::Kind::kMouseWheel, 0, -1},
    {REPORT_MOUSE_POSITION, InputEvent::Kind::kMouseMove, 0, 0},
}};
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
  // Where the terminal type has the classic report (tmux-256color, screen), the terminal
  // may still offer SGR reports: ask for them and read them ourselves. A terminal that
  // does not know the mode goes on with the classic ones, which ncurses reads. Where
  // SGR reports are the type's own (xterm-256color), we read them too: ncurses takes
  // the sideways wheel (66, 67) for a move and a right press that is never released.
  const bool classic = std::strcmp(report, kLegacyMouseReport) == 0;
  const bool sgr = std::strcmp(report, kSgrMouseReport) == 0;
  if (classic ? key_defined(kSgrMouseReport) != 0 : !sgr) return;
  int code = kFirstOwnKeyCode + 256;
  while (has_key(code)) ++code;
  if (sgr && define_key(kSgrMouseReport, 0) != OK) return;
  if (define_key(kSgrMouseReport, code) != OK) {
    if (sgr) define_key(kSgrMouseReport, KEY_MOUSE);
    return;
  }
  sgrReportCode_ = code;
  if (!classic) return;
  writeRaw(kSgrMouseOn);
  sgrAskedFor_ = true;
}

void NcursesTerminal::restoreMouse() {
  if (sgrAskedFor_) writeRaw(kSgrMouseOff);
  if (buttonMotion_) writeRaw(kButtonMotionOff);
}

void NcursesTerminal::readSgrMouse() {
  // The rest of the report, "b;x;y" and M (press, move) or m (release), follows the
  // prefix at once; a report cut short is dropped.
  std::string tail;
  wtimeout(stdscr, kEscapeDelayMs);
  wint_t ch;
  while (static_cast<int>(tail.size()) < kMaxSgrTail && wget_wch(stdscr, &ch) == OK) {
    if (ch == 'M' || ch == 'm') {
      tail += static_cast<char>(ch);
      break;
    }
    if ((ch < '0' || ch > '9') && ch != ';') break;
    tail += static_cast<char>(ch);
  }
  nodelay(stdscr, TRUE);
  if (const std::optional<SgrMouseReport> report = parseSgrMouseTail(tail)) pushMouse(*report);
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

void NcursesTerminal::readMouse() {
  // getmouse() hands out the reports that arrived together newest first.
  std::vector<MEVENT> reports;
  MEVENT report;
  while (getmouse(&report) == OK) reports.push_back(report);
  for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
    for (const MouseAction& action : kMouseActions) {
      if ((it->bstate & action.mask) == 0) continue;
      if (action.kind == InputEvent::Kind::kMousePress) buttonsHeld_ |= action.button;
      if (action.kind == InputEvent::Kind::kMouseRelease) buttonsHeld_ &= ~action.button;
      if (action.kind == InputEvent::Kind::kMouseMove && buttonsHeld_ == 0) continue;
      InputEvent event = simpleEvent(action.kind);
      event.where = {it->x, it->y};
      event.buttons = buttonsHeld_;
      event.wheel = action.wheel;
      pending_.push_back(event);
    }
  }
}

}  // namespace platform
