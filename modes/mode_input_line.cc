// SPDX-License-Identifier: GPL-3.0-or-later
// Capitals, the self-opening list and the catalogue check of the mode field.
#include "modes/mode_input_line.h"

#include <memory>

#include "database/mode_catalogue.h"
#include "modes/mode_commands.h"
#include "modes/mode_select_dialog.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/message_box.h"

namespace pr2250 {

namespace {
// The list opens once the cursor stands after the fifth character.
constexpr int kOpenAfter = 4;

// Only the low byte changes, 'a' (0x61) to 'A' (0x41); the high byte of the key code is kept.
// Characters outside a to z pass through unchanged.
void capitalise(toolkit::Event& event) {
  if (event.what != toolkit::evKeyDown) return;
  const uint8_t ch = event.keyDown.charCode();
  if (ch < 'a' || ch > 'z') return;
  event.keyDown.keyCode =
      static_cast<uint16_t>((event.keyDown.keyCode & 0xFF00) | (ch - 'a' + 'A'));
}

bool asksForTheList(const toolkit::Event& event) {
  return event.what == toolkit::evKeyDown && (event.keyDown.keyCode == toolkit::kb::kDown ||
                                              event.keyDown.keyCode == toolkit::kb::kAltDown);
}
}  // namespace

ModeInputLine::ModeInputLine(const toolkit::Rect& bounds, int maxLen,
                             const StringKeyCollection* catalogue)
    : InputLine(bounds, maxLen), catalogue_(catalogue) {}

void ModeInputLine::handleEvent(toolkit::Event& event) {
  // Tested before the key is handled, so the length is the one before this key. Typing SITOR arms
  // at S, and R moves the cursor to 5, past kOpenAfter. After the list has run, the line stays
  // disarmed until its text is down to one character again.
  if (focused() && textLen() <= 1) armed = true;
  if (focused() && asksForTheList(event)) {
    clearEvent(event);
    openList();
    return;
  }
  capitalise(event);
  InputLine::handleEvent(event);
  if (armed && curPos > kOpenAfter) openList();
}

void ModeInputLine::openList() {
  armed = false;
  toolkit::Application* app = application();
  if (app == nullptr || app->desktop() == nullptr) return;
  auto dialog =
      std::make_unique<ModeSelectDialog>(catalogue_, this, FindMode(catalogue_, text).position);
  // The focus leaves and comes back within execView, so the flag has to cover the whole call for
  // setState to see both changes.
  listOpen_ = true;
  app->desktop()->execView(dialog);
  listOpen_ = false;
}

void ModeInputLine::setState(uint16_t flags, bool enable) {
  if (listOpen_) {
    View::setState(flags, enable);
    return;
  }
  InputLine::setState(flags, enable);
}

bool ModeInputLine::valid(uint16_t command) {
  bool ok = InputLine::valid(command);
  // The catalogue is consulted for this command alone, so an unlisted name does not hold up other
  // commands. A refusal by the base class stands and gets the same box.
  if (command == cmValidateEntry) ok = ok && FindMode(catalogue_, text).found;
  if (!ok) {
    setText("");
    toolkit::messageBox(*this, kModeNotListedText, toolkit::mfError | toolkit::mfOKButton);
    select();
  }
  return ok;
}

}  // namespace pr2250
