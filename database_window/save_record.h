// SPDX-License-Identifier: GPL-3.0-or-later
// SaveRecord: stores an entry dialog's record in its database's LISTFREQ.HRD and index, as a
// new frequency appended in frequency order, over the record of a frequency already in
// the database (after asking), or over the record being edited.
#pragma once

#include <string>

#include "database_window/entry_dialog.h"
#include "database_window/index_list_view.h"
#include "modes/mode_commands.h"

namespace pr2250 {

// The questions before a save over a frequency already in the database, in the
// operator's language.
std::string FrequencyExistsText();
std::string KeepOldCommentText();
// The refusal of a new record on a frequency outside 0..29,999,990 Hz.
std::string FrequencyOutOfRangeText(int32_t hertz);

// True when the record was written (and is on the disk). False, with both files
// unchanged, when a control refuses cmValidateEntry, a new record's frequency is outside
// what the receiver takes, memory is short, the operator
// declines to overwrite, the edited record's entry is gone, or a new frequency has no
// place in the index or the record file. Needs the dialog's database open; `list`
// (may be nullptr) is redrawn or refocused. A failing disk is a run-time I/O error.
[[nodiscard]] bool SaveRecord(EntryDialog& dialog, IndexListView* list);

}  // namespace pr2250
