// SPDX-License-Identifier: GPL-3.0-or-later
// DatabaseList: the FREQUENCY DATABASE window's list over the frequency index, with the
// records' comments where the window is wide enough.
#pragma once

#include <optional>
#include <string>

#include "database/frequency_record.h"
#include "database/open_database.h"
#include "database_window/comment_cache.h"
#include "database_window/index_list_view.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/scroll_bar.h"

namespace pr2250 {

// The number of entries of `db`'s FrequencyIndex; 0 while there is none.
int indexEntryCount(const OpenDatabase& db);
// The entry at an index position; none outside 0..count-1.
std::optional<IndexEntry> indexEntryAt(const OpenDatabase& db, int position);

// The list of every entry of a database's FrequencyIndex, read from the index itself at each draw:
// line i is FormatFrequency of entry i, two blanks and its mode name, cut at the width.
// With comments shown, the mode takes a column of kModeColumn characters and the first
// line of the record's comment follows two blanks later, cut with ".." where it does not
// fit. Its range is the index's count when built; saving a new record sets it anew.
class DatabaseList : public toolkit::ListBox, public IndexListView {
 public:
  // As wide as "Transmission" in the heading, and as the longest shipped mode name.
  static constexpr int kModeColumn = 12;
  // Where the comment starts in a line: frequency, blanks, mode column, blanks.
  static constexpr int kCommentColumn = 10 + 2 + kModeColumn + 2;

  // `vScrollBar` is borrowed, as for any list viewer; `db`, the database shown, is
  // borrowed and must outlive the list.
  DatabaseList(const toolkit::Rect& bounds, toolkit::ScrollBar* vScrollBar, const OpenDatabase& db);

  std::string getText(int item, int maxChars) override;
  void handleEvent(toolkit::Event& event) override;

  // Shows index position p (0..count): beyond the first half of the visible lines p
  // goes to the line after that half (the fifth of eight), then the focus moves to p.
  // Position count, one past the last entry, keeps the focus there: it stands on no
  // entry.
  void showPosition(int p);
  // The entry under the focus; none when the focus stands on no entry.
  std::optional<IndexEntry> focusedEntry() const;

  // Each line carries the first line of its record's comment.
  void showComments(bool show);
  bool commentsShown() const { return showComments_; }
  // The comment of an entry's record, read once and kept until a record is saved.
  const std::string& commentOf(const IndexEntry& entry);

  // Both drop the kept comments: the saved record may have a new one.
  void redrawEntries() override;
  void focusInsertedEntry(int position) override;

  CommentCache& comments() { return comments_; }

 private:
  const OpenDatabase& db_;
  bool showComments_ = false;
  CommentCache comments_;
};

}  // namespace pr2250
