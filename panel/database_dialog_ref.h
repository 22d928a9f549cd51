// SPDX-License-Identifier: GPL-3.0-or-later
// The one database dialog of the run, for the few places below the application that
// must reach it directly (the frequency-moved notice of the control panel).
#pragma once

#include "platform/toolkit/view.h"

namespace pr2250 {

// Set by the application when it inserts the database dialog, cleared before the
// dialog is destroyed; null while there is none. Borrowed, never owned.
inline toolkit::View* TheDatabaseDialog = nullptr;

}  // namespace pr2250
