// SPDX-License-Identifier: GPL-3.0-or-later
// Flagging the index entries of the marked modes.
#include "scan/mark_entries.h"

#include <set>
#include <string>

#include "database/frequency_record.h"
#include "database/mode_catalogue.h"

namespace pr2250 {
namespace {

// Gathers the names once, so that each index entry needs one set lookup instead of a pass over the
// catalogue. Modes sharing a name merge in the set: one of them marked is enough.
std::set<std::string> markedModeNames(const StringKeyCollection& modes) {
  std::set<std::string> names;
  for (int i = 0; i < modes.count(); ++i) {
    const ModeItem m = ModeItem::decodeFrom(modes.itemAt(i));
    if (m.Selected != 0) names.insert(m.name());
  }
  return names;
}

}  // namespace

bool FlagEntriesOfMarkedModes(LongKeyCollection* index, const StringKeyCollection* modes) {
  if (index == nullptr) return false;
  // Without modes the set is empty and the loop below still runs, clearing every entry's old mark.
  const std::set<std::string> marked =
      modes != nullptr ? markedModeNames(*modes) : std::set<std::string>{};
  bool anyFound = false;
  for (int i = 0; i < index->count(); ++i) {
    IndexEntry& e = *index->itemAt(i);
    const bool takesPart = marked.count(e.modeName()) != 0;
    e.ScanMark = takesPart ? 1 : 0;
    // Accumulates instead of returning at the first match, since the entries after it must still
    // have their marks rewritten.
    anyFound = anyFound || takesPart;
  }
  return anyFound;
}

}  // namespace pr2250
