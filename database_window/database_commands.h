// SPDX-License-Identifier: GPL-3.0-or-later
// The command numbers of the frequency database's windows: the database dialog's
// buttons and the broadcasts between the database dialog and the entry dialogs.
#pragma once

#include <cstdint>

namespace pr2250 {

// Database dialog buttons (and Ins) -> the database dialog.
inline constexpr uint16_t cmAddReceiverFrequency = 100;
inline constexpr uint16_t cmTuneReceiver = 101;
inline constexpr uint16_t cmViewEditRecord = 102;
inline constexpr uint16_t cmScanSelection = 103;

// Database dialog -> desktop, info a const IndexEntry*: the entry dialog editing the
// record of that frequency claims the event.
inline constexpr uint16_t cmWhoEditsEntry = 3004;
// Database dialog -> desktop, info the database dialog: every entry dialog with unsaved
// changes asks the operator; one that must not close claims the event.
inline constexpr uint16_t cmQueryCloseEditors = 3007;

// The entry dialog's Save button -> the entry dialog.
inline constexpr uint16_t cmSaveEntry = 4000;
// The entry dialog's Delete button -> the entry dialog, which passes it on to the
// database dialog with the frequency (an int32_t) it shows.
inline constexpr uint16_t cmDeleteEntry = 4001;

}  // namespace pr2250
