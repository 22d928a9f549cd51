// DatabaseDialog, "FREQUENCY DATABASE": the operator's window on the frequency index
// beside the control panel. Its list follows the receiver, tunes the receiver to an
// entry (also while scrolling), opens entry dialogs to add or edit records, performs
// the scan's steps, and keeps the console from quitting over unsaved entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/frequency_record.h"
#include "database_window/comment_cache.h"
#include "database_window/index_list_view.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/scroll_bar.h"

namespace pr2250 {

// The list of every entry of FrequencyIndex, read from the index itself at each draw:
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

  // `vScrollBar` is borrowed, as for any list viewer.
  DatabaseList(const toolkit::Rect& bounds, toolkit::ScrollBar* vScrollBar);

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
  bool showComments_ = false;
  CommentCache comments_;
};

class DatabaseDialog : public toolkit::Dialog {
 public:
  // Builds the dialog at 0,0,40,23 with its controls, the focus on the list.
  DatabaseDialog();
  // Clears TheDatabaseDialog when it names this dialog.
  ~DatabaseDialog() override;

  // The list grows with the dialog, by a line for each row and a character for each
  // column; the controls under it keep their place under it. From kCommentsWidth on
  // the list shows the comments.
  void changeBounds(const toolkit::Rect& bounds) override;
  static constexpr int kCommentsWidth = 60;

  // The entry the STATION box shows: while a scan runs the one it holds (tuned last),
  // otherwise the one under the list's focus; none when there is neither.
  std::optional<IndexEntry> stationEntry() const;

  void handleEvent(toolkit::Event& event) override;
  // 0 (is the new view usable): `constructed`. Quit and close: refused while an entry
  // dialog claims cmQueryCloseEditors. Otherwise the dialog's own answer.
  bool valid(uint16_t command) override;

  // Reads the record of the entry at index position p into RecordBuffer and asks the
  // control panel to take it (cmSetPanelData to the desktop). Nothing for a position
  // that holds no entry.
  void tuneTo(int position);
  // One scan step from scanPosition to the next entry with a scan mark, forwards or
  // backwards, wrapping round the index; shows and tunes it. False, with nothing
  // changed, when no entry is marked.
  bool scanStep(bool forward);
  // Opens an entry dialog on the desktop: for a new record at the receiver's current
  // setting, or for the focused entry's record (whose open editor is brought to the
  // front instead, if there is one). "Cannot make a new record" when none can be
  // made.
  void openEntry(bool existing);
  // Ctrl+F: the find field over the window's foot, run modally; each Enter there finds
  // as findNext() does. It opens with the last query.
  void openFind();
  // Focuses the entry `query` finds (see ParseFindQuery): the nearest frequency, or the
  // next entry after the focus, going round, whose mode or comment holds the text. Says
  // so when nothing matches, or when the comments could not be read (the modes are
  // searched all the same). The query becomes the one F3 repeats.
  void findNext(const std::string& query);
  // Del in the list, Delete in an entry dialog: asks "Delete 14.235.670 USB ...?" and on
  // Yes takes every record of the frequency out of the database for good (see
  // DeleteFrequencyFromOpenDatabase); the entry dialog open on it closes and the list
  // focuses the entry that took its place. A failure says why; nothing changes then.
  void deleteFrequency(int32_t hertz);

  DatabaseList* list = nullptr;
  // 1 once construction has completed; the answer to the check of a new view.
  uint8_t constructed = 0;
  // Item 0 checked: tune to every entry the list's focus passes.
  toolkit::CheckBoxes* tuneWhileScrolling = nullptr;
  // Where the next scan step starts its search; the scan dialog resets it to 0 when a
  // scan starts.
  int16_t scanPosition = 0;
  // The index position the latest scan step tuned; -1 before the first.
  int scanHeldPosition = -1;

 private:
  void followFrequency();

  std::string lastQuery_;  // what Ctrl+F opens with and F3 repeats
  bool tuningWhileScrolling() const;

  toolkit::View* commentHeading_ = nullptr;  // "Comment" over the list's third column
};

}  // namespace pr2250
