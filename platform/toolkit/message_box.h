// SPDX-License-Identifier: GPL-3.0-or-later
// The message box: a small modal dialog of one of four kinds with a text and
// OK, or Yes and No (and Cancel) buttons, sized to its text and centred on the
// desktop. In the text 0x03 at the start of a line centres it, 0x0D breaks it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/toolkit/dialog.h"

namespace toolkit {

// Kinds (the low bits of the options).
inline constexpr uint16_t mfWarning = 0x0000;
inline constexpr uint16_t mfError = 0x0001;
inline constexpr uint16_t mfInformation = 0x0002;
inline constexpr uint16_t mfConfirmation = 0x0003;
// Buttons, shown in this order.
inline constexpr uint16_t mfYesButton = 0x0100;
inline constexpr uint16_t mfNoButton = 0x0200;
inline constexpr uint16_t mfOKButton = 0x0400;
inline constexpr uint16_t mfCancelButton = 0x0800;
inline constexpr uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr uint16_t mfOKCancel = mfOKButton | mfCancelButton;

// Builds the box for a desktop of `desktopSize`, placed centred (ofCentered);
// the first button has the focus. A button's hot letter presses it with or without
// Alt, in either case.
std::unique_ptr<Dialog> makeMessageBox(std::string_view text, uint16_t options, Point desktopSize);

// Runs the box modally on the desktop of the application `over` is in (the idle
// callback keeps running) and returns the command of the chosen button: cmOK, cmYes,
// cmNo or cmCancel; cmCancel for Esc, and when `over` is in no application.
uint16_t messageBox(View& over, std::string_view text, uint16_t options);

}  // namespace toolkit
