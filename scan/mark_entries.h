// SPDX-License-Identifier: GPL-3.0-or-later
// The flagging step of a scan start: every index entry whose mode is marked in the
// catalogue takes part in the scan, every other entry stops taking part.
#pragma once

#include "database/keyed_collection.h"

namespace pr2250 {

// Sets ScanMark of each entry of `index` to 1 when a mode of `modes` with Selected set
// has the entry's ModeName exactly (same length, same bytes), else to 0. Returns
// whether any entry was flagged. Either collection may be nullptr (nothing flagged).
[[nodiscard]] bool FlagEntriesOfMarkedModes(LongKeyCollection* index,
                                            const StringKeyCollection* modes);

}  // namespace pr2250
