// SPDX-License-Identifier: GPL-3.0-or-later
// DatabaseDialog, "FREQUENCY DATABASE": the operator's window on the frequency index
// beside the control panel. Its list follows the receiver, tunes the receiver to an
// entry (also while scrolling), opens entry dialogs to add or edit records, performs
// the scan's steps, and keeps the console from quitting over unsaved entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/frequency_record.h"
#include "database/open_database.h"
#include "database_window/database_list.h"
#include "panel/database_dialog_ref.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/scroll_bar.h"
#include "scan/scan_state.h"

namespace pr2250 {

class DatabaseDialog : public toolkit::Dialog {
 public:
  // Builds the dialog at 0,0,40,23 with its controls, the focus on the list. `db` is the
  // database it shows and changes; `scan` the run's scan state, which the scan's steps and the scan
  // selection use; `recordBuffer` the record through which the dialog and the control panel
  // exchange a setting; `reference` the application's reference to the database dialog. All are
  // borrowed and must outlive the dialog.
  DatabaseDialog(OpenDatabase& db, ScanState& scan, FrequencyRecord& recordBuffer,
                 DatabaseDialogRef& reference);
  // Clears `reference` when it names this dialog.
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

  // Reads the record of the entry at index position p into the record buffer and asks the
  // control panel to take it (cmSetPanelData to the desktop). Nothing for a position
  // that holds no entry.
  void tuneTo(int position);
  // Tunes the receiver to the entry of `hertz`, as tuneTo() does, and shows it; with no
  // entry of that frequency, the receiver keeps its setting at that frequency.
  void tuneToFrequency(int32_t hertz);
  // Which way a scan step goes through the index.
  enum class StepDirection { kForward, kBackward };
  // One scan step from scanPosition to the next entry with a scan mark in `direction`,
  // wrapping round the index; shows and tunes it. False, with nothing changed, when no
  // entry is marked.
  bool scanStep(StepDirection direction);
  // Which record an entry dialog opens on.
  enum class EntryRecord { kNewAtReceiverSetting, kFocused };
  // Opens an entry dialog on the desktop: for a new record at the receiver's current
  // setting, or for the focused entry's record (whose open editor is brought to the
  // front instead, if there is one). "Cannot make a new record" when none can be
  // made.
  void openEntry(EntryRecord record);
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
  OpenDatabase& db_;
  ScanState& scan_;
  FrequencyRecord& recordBuffer_;
  DatabaseDialogRef& reference_;
};

}  // namespace pr2250
