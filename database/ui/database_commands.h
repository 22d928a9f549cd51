// The command numbers of the database dialog: its buttons, and the broadcasts through
// which it asks the entry dialogs on the desktop who edits an entry and whether they
// may close.
#pragma once

#include <cstdint>

namespace pr2250 {

// Buttons (and Ins) of the database dialog -> the database dialog.
inline constexpr uint16_t cmAddReceiverFrequency = 100;
inline constexpr uint16_t cmTuneReceiver = 101;
inline constexpr uint16_t cmViewEditRecord = 102;
inline constexpr uint16_t cmScanSelection = 103;

// Database dialog -> desktop, info: the focused IndexEntry. The entry dialog editing
// that entry claims the event.
inline constexpr uint16_t cmWhoEditsEntry = 3004;
// Database dialog -> desktop, info: the database dialog. Every entry dialog asks about
// unsaved changes; one that must stay open claims the event.
inline constexpr uint16_t cmQueryCloseEditors = 3007;

}  // namespace pr2250
