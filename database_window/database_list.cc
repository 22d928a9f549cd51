// SPDX-License-Identifier: GPL-3.0-or-later
// The database list: its lines over the index, its comments, and where it shows an entry.
#include "database_window/database_list.h"

#include <algorithm>
#include <string>

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "panel/format_frequency.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

using toolkit::Event;
using toolkit::Rect;

int indexEntryCount(const OpenDatabase& db) {
  return db.FrequencyIndex == nullptr ? 0 : db.FrequencyIndex->count();
}

std::optional<IndexEntry> indexEntryAt(const OpenDatabase& db, int position) {
  if (position < 0 || position >= indexEntryCount(db)) return std::nullopt;
  return *db.FrequencyIndex->itemAt(position);
}

DatabaseList::DatabaseList(const Rect& bounds, toolkit::ScrollBar* vScrollBar,
                           const OpenDatabase& db)
    : ListBox(bounds, 1, vScrollBar), db_(db), comments_(db) {
  setRange(indexEntryCount(db_));
}

std::string DatabaseList::getText(int item, int maxChars) {
  const std::optional<IndexEntry> entry = indexEntryAt(db_, item);
  if (!entry) return {};
  std::string line = FormatFrequency(entry->Frequency) + "  " + entry->modeName();
  if (showComments_) {
    // A mode name longer than its column pushes the comment on rather than being cut.
    line.resize(std::max<size_t>(line.size(), kCommentColumn - 2), ' ');
    line += "  ";
    // The list shows one character less than its width.
    const int room = std::min(maxChars, size().x - 1) - static_cast<int>(line.size());
    const std::string_view first = CommentLines(commentOf(*entry)).front();
    if (room > 2 && static_cast<int>(first.size()) > room) {
      line.append(first.substr(0, static_cast<size_t>(room - 2))).append("..");
    } else if (room > 2) {
      line.append(first);
    }
  }
  if (maxChars >= 0 && static_cast<int>(line.size()) > maxChars) {
    line.resize(static_cast<size_t>(maxChars));
  }
  return line;
}

void DatabaseList::showComments(bool show) {
  if (show == showComments_) return;
  showComments_ = show;
  drawView();
}

const std::string& DatabaseList::commentOf(const IndexEntry& entry) {
  return comments_.comment(entry.RecordNumber);
}

void DatabaseList::handleEvent(Event& event) {
  // From one past the last entry the scroll bar already stands on the last one, so a
  // move back onto it would go unannounced; announce it as the bar would.
  const bool pastTheEnd = range > 0 && focused >= range;
  ListBox::handleEvent(event);
  if (pastTheEnd && focused == range - 1 && vScrollBar() != nullptr) {
    toolkit::message(owner(), toolkit::evBroadcast, toolkit::cmScrollBarChanged, vScrollBar());
  }
}

void DatabaseList::showPosition(int p) {
  const int linesAbove = size().y / 2;
  if (p > linesAbove) topItem = p - linesAbove;
  focusItem(p);
  // The scroll bar clamps to the last entry and pulls the focus with it; one past the
  // end stays where it was put.
  if (focused != p) {
    focused = p;
    drawView();
  }
}

std::optional<IndexEntry> DatabaseList::focusedEntry() const {
  if (focused >= range) return std::nullopt;
  return indexEntryAt(db_, focused);
}

void DatabaseList::redrawEntries() {
  comments_.clear();
  drawView();
}

void DatabaseList::focusInsertedEntry(int position) {
  comments_.clear();
  setRange(indexEntryCount(db_));
  focusItem(position);
}

}  // namespace pr2250
