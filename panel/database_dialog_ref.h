// SPDX-License-Identifier: GPL-3.0-or-later
// The one database dialog of the run, for the windows that must reach it directly but
// are made before it (the control panel's frequency-moved notice, the STATION box).
#pragma once

#include "platform/toolkit/view.h"

namespace pr2250 {

// The application owns it and sets it when it makes the database dialog, which clears
// it before it is destroyed; null while there is none. The view is borrowed, never owned.
struct DatabaseDialogRef {
  toolkit::View* view = nullptr;
};

}  // namespace pr2250
