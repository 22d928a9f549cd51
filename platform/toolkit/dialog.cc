// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog key handling and the grey dialog palette.
#include "platform/toolkit/dialog.h"

#include <array>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace toolkit {
namespace {

// Adds dialog keys and modal endings to the window's own handling. Window::handleEvent runs first,
// so Esc and Enter are acted on here only when no control has cleared them. The keys do not end
// the run directly: they post cmCancel or cmDefault, and a posted cmCancel ends it when it arrives
// here as a command.
constexpr std::array<uint8_t, 32> kGrayDialogPalette = [] {
  std::array<uint8_t, 32> p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(app_color::kGrayDialog + i);
  return p;
}();

}  // namespace

Dialog::Dialog(const Rect& bounds, std::string title) : Window(bounds, std::move(title)) {
  flags = wfMove | wfClose;
}

void Dialog::handleEvent(Event& event) {
  Window::handleEvent(event);
  if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kb::kEsc) {
      putEvent(Event::command(cmCancel));
      clearEvent(event);
    } else if (event.keyDown.keyCode == kb::kEnter) {
      putEvent(Event::broadcast(cmDefault));
      clearEvent(event);
    }
  } else if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        // Outside a modal run the command stays uncleared, so that an owner can still handle it.
        if (getState(sfModal)) {
          endModal(event.message.command);
          clearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool Dialog::valid(uint16_t command) { return command == cmCancel || Group::valid(command); }

Palette Dialog::getPalette() const { return kGrayDialogPalette; }

}  // namespace toolkit
