// SPDX-License-Identifier: GPL-3.0-or-later
// What the views of one application share: the screen damage to compose, the count of
// draw requests, the views destroyed but not yet freed, the modal depth and the end of
// the session. The application owns it; its views reach it through their owners.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/toolkit/geometry.h"
#include "platform/toolkit/view.h"

namespace toolkit {

// What must be composed again before the screen is shown next: everything, or the
// areas (screen coordinates) of the views that changed. Composing an area again gives
// its cells what composing the whole screen would.
struct ScreenDamage {
  bool everything = false;
  // Nothing was drawn, but the cursor may have moved.
  bool cursorOnly = false;
  std::vector<Rect> areas;
  bool none() const { return !everything && !cursorOnly && areas.empty(); }
};

class Session {
 public:
  // The whole screen is composed again: a view came, went, moved, showed, hid or took
  // the focus.
  void requestScreenUpdate();
  // `area` (screen coordinates) is composed again.
  void damageScreenArea(const Rect& area);
  // The screen is shown again, for the cursor's sake.
  void requestCursorUpdate() { damage_.cursorOnly = true; }
  // What was asked for since the last call.
  ScreenDamage takeScreenDamage();

  void countDrawRequest() { ++drawRequests_; }
  // How many times views asked to be drawn; for tests of what redraws when.
  uint64_t drawRequestCount() const { return drawRequests_; }

  // Keeps a view taken out of its group alive until no handler can be using it.
  void keepUntilCollected(std::unique_ptr<View> view) { destroyed_.push_back(std::move(view)); }
  // Destroys the views kept; called by the outermost event loop.
  void collectGarbage();

  // Ends every modal run at once with cancel (a signal or the terminal went away).
  // Stays set.
  void requestTermination() { terminating_ = true; }
  bool terminationRequested() const { return terminating_; }

  // How many modal runs are in progress.
  int modalDepth() const { return modalRuns_; }
  void enterModal() { ++modalRuns_; }
  void leaveModal() { --modalRuns_; }

 private:
  ScreenDamage damage_{.everything = true, .cursorOnly = false, .areas = {}};
  uint64_t drawRequests_ = 0;
  std::vector<std::unique_ptr<View>> destroyed_;
  bool terminating_ = false;
  int modalRuns_ = 0;
};

}  // namespace toolkit
