// SPDX-License-Identifier: GPL-3.0-or-later
// The application: the screen, the desktop between the menu bar and the status
// line, the event source with its queue and idle callback, and the run until quit.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/system/clock.h"
#include "platform/system/heap.h"
#include "platform/toolkit/canvas.h"
#include "platform/toolkit/desktop.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/input.h"
#include "platform/toolkit/menu_bar.h"
#include "platform/toolkit/screen.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/status_line.h"

namespace toolkit {

// What the application reaches outside the process. Each must outlive it.
struct Environment {
  Screen& screen;
  Input& input;
  platform::Clock& clock;
};

class Application : public Group {
 public:
  using MenuBarFactory = std::function<std::unique_ptr<MenuBar>(const Rect&)>;
  using StatusLineFactory = std::function<std::unique_ptr<StatusLine>(const Rect&)>;

  // Sets up the screen, the desktop, the status line (the standard one unless
  // given) and the menu bar (empty unless given).
  explicit Application(Environment env, MenuBarFactory menuBar = nullptr,
                       StatusLineFactory statusLine = nullptr);
  ~Application() override;

  Desktop* desktop() const { return desktop_; }
  MenuBar* menuBar() const { return menuBar_; }
  StatusLine* statusLine() const { return statusLine_; }
  platform::Clock& clock() const { return env_.clock; }
  const ScreenBuffer& screenBuffer() const { return buffer_; }

  // Runs until the quit command (1) and every view agreed to it.
  uint16_t run();

  // The next event: a queued one, else input; when there is none the idle
  // callback runs and the loop sleeps until input or the next deadline.
  void getEvent(Event& event) override;
  void putEvent(const Event& event) override;
  // Handles queued events and scripted or typed input until none is left, then
  // composes the screen. For tests and tools.
  void processPendingInput();
  // The pending-event test: non-blocking; runs the idle callback when nothing waits.
  bool eventAvail() override;
  // Waits up to `ms` for input (the idle callback keeps its deadlines); true
  // when input arrived.
  bool waitForInput(int64_t ms);
  // Serves the idle callback and its deadlines until the monotonic time `untilMs`, taking
  // the input that arrives meanwhile into the queue for later: the wait is not cut short
  // by input, only by the end of the session.
  void waitKeepingInput(int64_t untilMs);
  // Called whenever no event waits.
  virtual void idle() {}
  // When the idle callback must run next (monotonic ms); none: only on input.
  virtual std::optional<int64_t> nextDeadlineMs() { return std::nullopt; }

  void handleEvent(Event& event) override;
  void eventError(Event&) override {}
  Palette getPalette() const override;

  // The check of a new view: refused (and destroyed) when memory is low or the
  // view's validity query with 0 answers false.
  template <class T>
  std::unique_ptr<T> validView(std::unique_ptr<T> view) {
    if (view == nullptr) return nullptr;
    if (platform::lowMemory()) {
      view.reset();
      outOfMemory();
      return nullptr;
    }
    if (!view->valid(cmValid)) return nullptr;
    return view;
  }
  virtual void outOfMemory() {}

  // Composes the screen and hands it to the device when something changed.
  void flushScreen();
  // Destroys the views the groups destroyed; the event loop does it outside modal runs.
  void collectGarbage() { session_.collectGarbage(); }
  // How many modal runs of views are in progress.
  int modalDepth() const { return session_.modalDepth(); }
  // How many times the views asked to be drawn; for tests of what redraws when.
  uint64_t drawRequestCount() const { return session_.drawRequestCount(); }
  // The smallest screen the windows are laid out for, the PC's. On a smaller one
  // only a line saying so is shown and no key but Alt+X is taken, until it grows.
  static constexpr Point kMinimumScreen{80, 25};
  bool screenTooSmall() const;
  // The screen changed size: lay the application out again, unless it is too small.
  virtual void screenResized(Point size);

  // How long two presses on one cell may be apart to make a double click.
  static constexpr int64_t kDoubleClickMs = 400;

 private:
  bool readInput(Event& event);
  // A queued event, else input that is waiting; false when there is neither.
  bool takeEvent(Event& event);
  // The status line sees keys, and clicks on itself, before any view.
  void preHandle(Event& event);
  void translateMouse(const InputEvent& in, Event& out);
  void waitUntilInputOrDeadline();
  void showScreenTooSmall();
  // Composes what `damage` names into the buffer and places the cursor.
  void compose(const ScreenDamage& damage);

  Session* ownSession() const override { return &session_; }
  Application* asApplication() override { return this; }

  // Goes before the views do: the group's destructor that frees them finds no session.
  mutable Session session_;
  Environment env_;
  Desktop* desktop_ = nullptr;
  MenuBar* menuBar_ = nullptr;
  StatusLine* statusLine_ = nullptr;
  std::deque<Event> pending_;
  ScreenBuffer buffer_;
  CellOwners owners_;
  CursorState cursor_;
  int64_t lastPressMs_ = INT64_MIN / 2;
  Point lastPressWhere_{-1, -1};
};

}  // namespace toolkit
