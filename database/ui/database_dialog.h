// DatabaseDialog, "FREQUENCY DATABASE": the operator's window on the frequency index
// beside the control panel. Its list follows the receiver, tunes the receiver to an
// entry (also while scrolling), opens entry dialogs to add or edit records, performs
// the scan's steps, and keeps the console from quitting over unsaved entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/frequency_record.h"
#include "database/ui/index_list_view.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/scroll_bar.h"

namespace pr2250 {

// The list of every entry of FrequencyIndex, read from the index itself at each draw:
// line i is FormatFrequency of entry i, two blanks and its mode name, cut at the width.
// Its range is the index's count when built; saving a new record sets it anew.
class DatabaseList : public toolkit::ListBox, public IndexListView {
 public:
  // `vScrollBar` is borrowed, as for any list viewer.
  DatabaseList(const toolkit::Rect& bounds, toolkit::ScrollBar* vScrollBar);

  std::string getText(int item, int maxChars) override;
  void handleEvent(toolkit::Event& event) override;

  // Shows index position p (0..count): beyond the fourth line p goes to the fifth
  // visible line, then the focus moves to p. Position count, one past the last entry,
  // keeps the focus there: it stands on no entry.
  void showPosition(int p);
  // The entry under the focus; none when the focus stands on no entry.
  std::optional<IndexEntry> focusedEntry() const;

  void redrawEntries() override;
  void focusInsertedEntry(int position) override;
};

class DatabaseDialog : public toolkit::Dialog {
 public:
  // Builds the dialog at 0,0,40,23 with its controls, the focus on the list.
  DatabaseDialog();
  // Clears TheDatabaseDialog when it names this dialog.
  ~DatabaseDialog() override;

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
  // front instead, if there is one). "Kan geen nieuw record aanmaken" when none can be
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
};

}  // namespace pr2250
