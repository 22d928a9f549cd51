// SPDX-License-Identifier: GPL-3.0-or-later
// HeardWindow, "HEARD": the heard log newest first, a line a hold: its UTC start, how
// long it lasted, the frequency, the mode, the peak level, a mark where it was recorded
// and the comment. Enter tunes the receiver to the hold's entry, P plays the recording,
// Space stops it, Del removes the hold and its recording, Ctrl+F and F3 find. It is run
// modally over the desktop, from the desktop or over a running scan, which goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "heard/heard_db.h"
#include "heard_window/heard_pages.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/list_viewer.h"
#include "platform/toolkit/static_text.h"
#include "recording/recording_player.h"

namespace pr2250 {

struct HeardWindowServices {
  // The log, opened for review; borrowed. Null: `offReason` says why there is none.
  HeardDb* log = nullptr;
  std::string offReason;
  // Where the recordings are that rows name without a folder of their own: heard/ beside
  // the log.
  std::string recordings;
  // Borrowed; null: nothing can be played.
  RecordingPlayer* player = nullptr;
  // Tunes the receiver to the hold's frequency, as Tune Receiver does.
  std::function<void(const HeardRow&)> tune;
};

// The list's line for a hold, in CP437, cut at `width`: "2027-01-04 03:15:02     1:23
// 14.235.670  USB           21 dB ♫ Shannon VOLMET".
std::string heardLine(const HeardRow& row, int width);
// The heading over those lines' columns.
std::string heardHeading(int width);
// Del's question: "Delete the hold 2027-01-04 03:15:02 14.235.670 USB and its recording?",
// a message box's text.
std::string heardDeleteQuestion(const HeardRow& row);

class HeardList : public toolkit::ListViewer {
 public:
  // `pages` and `vScrollBar` are borrowed.
  HeardList(const toolkit::Rect& bounds, toolkit::ScrollBar* vScrollBar, HeardPages& pages);
  std::string getText(int item, int maxChars) override;
  // The row under the focus; none on an empty log.
  const HeardRow* focusedRow();

 private:
  HeardPages& pages_;
};

class HeardWindow : public toolkit::Dialog {
 public:
  // How often refresh() looks at the log and the player.
  static constexpr int64_t kRefreshMs = 1000;

  HeardWindow(const toolkit::Rect& bounds, HeardWindowServices services);

  // The list grows with the window; the line under it stays at the foot.
  void changeBounds(const toolkit::Rect& bounds) override;
  void handleEvent(toolkit::Event& event) override;

  // Shows new and changed rows and the end of a play, at most every kRefreshMs of
  // `nowMs` (monotonic); the focus stays on its hold.
  void refresh(int64_t nowMs);

  void tuneFocused();
  void playFocused();
  // Asks "Delete the hold ...?" and on Yes removes the row and its recording.
  void removeFocused();
  void openFind();
  // Focuses the next hold after the focus, going round, that `query` finds: a number of
  // kilohertz finds the holds on the heard frequency nearest it, any other text those
  // whose mode or comment holds it.
  void findNext(const std::string& query);

  HeardList* list = nullptr;
  // The line at the foot: what plays, what went wrong, or the keys.
  toolkit::StaticText* footer = nullptr;

 private:
  void say(std::string text);
  void showPlayer();
  void focusRow(const HeardRow& row);
  std::string recordingPath(const HeardRow& row) const;

  HeardWindowServices services_;
  HeardPages pages_;
  toolkit::StaticText* heading_ = nullptr;
  std::string lastQuery_;
  int64_t nextRefreshMs_ = 0;
  std::string shownPlaying_;  // what the footer last said plays
  std::string shownFailure_;
};

}  // namespace pr2250
