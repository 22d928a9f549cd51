// SPDX-License-Identifier: GPL-3.0-or-later
// The application's event source, idle callback, screen composition and layout.
#include "platform/toolkit/application.h"

#include <string>

#include "platform/toolkit/canvas.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/static_text.h"

namespace toolkit {

namespace {
// Drives the program's main loop and its screen. getEvent() hands out queued events first and
// fresh input after them; with neither, it runs idle(), draws what has changed, and waits for
// input or the next deadline. readInput() turns raw input into events and deals with redraws,
// resizes and termination itself. Damage gathers in the session until flushScreen() takes it,
// composes it into buffer_ and presents that with the cursor. Once the session is to terminate,
// takeEvent() yields nothing more.
Rect menuBarBounds(Point s) { return {0, 0, s.x, 1}; }
Rect statusLineBounds(Point s) { return {0, s.y - 1, s.x, s.y}; }
// The second corner is exclusive: on 80 x 25 the menu bar has row 0, the desktop rows 1 to 23 and
// the status line row 24.
Rect desktopBounds(Point s) { return {0, 1, s.x, s.y - 1}; }

// The areas of the visible views that show what other views hold.
void addFollowers(const View& view, std::vector<Rect>& areas) {
  // A hidden view ends the descent, so its subviews are not looked at either.
  if (!view.getState(sfVisible)) return;
  if ((view.options & ofShowsOthers) != 0) {
    const Point at = view.makeGlobal({0, 0});
    areas.push_back({at.x, at.y, at.x + view.size().x, at.y + view.size().y});
  }
  if (const Group* group = view.asGroup()) {
    for (const auto& v : group->subviews()) addFollowers(*v, areas);
  }
}
}  // namespace

Application::Application(Environment env, MenuBarFactory menuBar, StatusLineFactory statusLine)
    : Group(Rect{0, 0, env.screen.size().x, env.screen.size().y}), env_(env) {
  setState(sfSelected | sfFocused | sfActive | sfModal, true);
  const Point s = size();
  buffer_.resize(s.x, s.y);
  desktop_ = insert(std::make_unique<Desktop>(desktopBounds(s)));
  statusLine_ = insert(
      statusLine ? statusLine(statusLineBounds(s))
                 : std::make_unique<StatusLine>(statusLineBounds(s), StatusLine::standardItems()));
  menuBar_ = insert(menuBar ? menuBar(menuBarBounds(s))
                            : std::make_unique<MenuBar>(menuBarBounds(s), std::vector<MenuItem>{}));
  setCurrent(desktop_, SelectMode::kNormal);
  requestScreenUpdate();
}

Application::~Application() = default;

Palette Application::getPalette() const { return kApplicationPalette; }

uint16_t Application::run() { return execute(); }

void Application::putEvent(const Event& event) { pending_.push_back(event); }

void Application::handleEvent(Event& event) {
  // The views go first; cmQuit ends the run only if none of them has cleared it.
  Group::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmQuit) {
    endModal(cmQuit);
    clearEvent(event);
  }
}

void Application::getEvent(Event& event) {
  // Views destroyed during a modal run may still have handlers on the stack.
  if (session_.modalDepth() == 0) session_.collectGarbage();
  // Asked again after idle(), which may have queued an event or brought the end.
  if (!takeEvent(event)) {
    idle();
    flushScreen();
    // Once the session must end, the modal runs return; nothing is waited for.
    if (!takeEvent(event)) {
      event = Event{};
      if (!session_.terminationRequested()) {
        waitUntilInputOrDeadline();
        // The wait may also end at a deadline with nothing to read; the caller then gets an empty
        // event.
        if (!readInput(event)) event = Event{};
      }
    }
  }
  preHandle(event);
}

bool Application::takeEvent(Event& event) {
  if (session_.terminationRequested()) return false;
  if (env_.input.terminationRequested()) {
    // The end comes before anything still queued, which is dropped.
    pending_.clear();
    session_.requestTermination();
    return false;
  }
  if (pending_.empty()) return readInput(event);
  event = pending_.front();
  pending_.pop_front();
  return true;
}

// Gives the status line each key, and the presses on it, before the normal dispatch; it may change
// the event that handleEvent() then sees.
void Application::preHandle(Event& event) {
  if (statusLine_ != nullptr && (event.what == evKeyDown || (event.what == evMouseDown &&
                                                             statusLine_->containsMouse(event)))) {
    statusLine_->handleEvent(event);
  }
}

// Handles what is there already and never waits for more.
void Application::processPendingInput() {
  for (;;) {
    Event event;
    if (!takeEvent(event)) break;
    preHandle(event);
    handleEvent(event);
    if (session_.modalDepth() == 0) session_.collectGarbage();
  }
  idle();
  flushScreen();
}

bool Application::eventAvail() {
  flushScreen();
  if (!pending_.empty()) return true;
  Event event;
  if (readInput(event)) {
    // Input read just to look is kept for the next takeEvent().
    pending_.push_front(event);
    return true;
  }
  idle();
  flushScreen();
  return !pending_.empty();
}

// True when there is something to act on, termination included; false once `ms` have passed.
bool Application::waitForInput(int64_t ms) {
  const int64_t until = env_.clock.monotonicMs() + ms;
  for (;;) {
    flushScreen();
    if (!pending_.empty() || session_.terminationRequested()) return true;
    const int64_t now = env_.clock.monotonicMs();
    if (now >= until) return false;
    // Sleeps no further than the next deadline, so that idle() runs on time: with 100 ms left and
    // a deadline in 30, it waits 30. A deadline already past gives 0, not a negative wait.
    int64_t wait = until - now;
    if (const auto deadline = nextDeadlineMs())
      wait = std::min(wait, std::max<int64_t>(*deadline - now, 0));
    if (env_.input.wait(std::chrono::milliseconds(wait))) return true;
    idle();
  }
}

// Takes an absolute time, not a duration. Input is queued in its order of arrival rather than
// ending the wait.
void Application::waitKeepingInput(int64_t untilMs) {
  for (;;) {
    flushScreen();
    Event event;
    while (!session_.terminationRequested() && readInput(event)) pending_.push_back(event);
    // The input source may know of the end before the session does; takeEvent() passes it on
    // later.
    if (session_.terminationRequested() || env_.input.terminationRequested()) return;
    const int64_t now = env_.clock.monotonicMs();
    if (now >= untilMs) return;
    int64_t wait = untilMs - now;
    if (const auto deadline = nextDeadlineMs())
      wait = std::min(wait, std::max<int64_t>(*deadline - now, 0));
    env_.input.wait(std::chrono::milliseconds(wait));
    idle();
  }
}

void Application::waitUntilInputOrDeadline() {
  std::optional<std::chrono::milliseconds> timeout;
  if (const auto deadline = nextDeadlineMs()) {
    timeout = std::chrono::milliseconds(std::max<int64_t>(*deadline - env_.clock.monotonicMs(), 0));
  }
  env_.input.wait(timeout);
}

// Here `continue` goes on to the next input, so whatever makes no event is skipped. False means
// that nothing is left or that the session must end.
bool Application::readInput(Event& event) {
  InputEvent in;
  while (env_.input.read(in)) {
    switch (in.kind) {
      case InputEvent::Kind::kKey:
        // Alt-X still passes, as the notice on a small screen promises.
        if (screenTooSmall() && in.keyCode != kb::kAltX) continue;
        if (in.keyCode == kb::kCtrlL) {
          env_.screen.invalidate();
          requestScreenUpdate();
          continue;
        }
        event = Event::key(in.keyCode);
        return true;
      case InputEvent::Kind::kMousePress:
      case InputEvent::Kind::kMouseRelease:
      case InputEvent::Kind::kMouseMove:
        if (screenTooSmall()) continue;
        translateMouse(in, event);
        return true;
      case InputEvent::Kind::kMouseWheel:
        if (screenTooSmall() || in.wheel == 0) continue;
        // A larger wheel value still makes a single step; only its sign counts.
        event = Event::mouseWheel(in.where, in.wheel > 0 ? 1 : -1);
        return true;
      case InputEvent::Kind::kResize:
        screenResized(env_.screen.size());
        continue;
      case InputEvent::Kind::kTerminate:
        session_.requestTermination();
        event = Event{};
        return false;
      case InputEvent::Kind::kNone:
        continue;
    }
  }
  return false;
}

void Application::translateMouse(const InputEvent& in, Event& out) {
  out = Event{};
  out.mouse.where = in.where;
  out.mouse.buttons = in.buttons;
  if (in.kind == InputEvent::Kind::kMousePress) {
    out.what = evMouseDown;
    const int64_t now = env_.clock.monotonicMs();
    // INT64_MIN / 2 lies too far back for any press to pair with, yet subtracting it from `now`
    // does not overflow, as INT64_MIN itself would.
    out.mouse.doubleClick = in.where == lastPressWhere_ && now - lastPressMs_ <= kDoubleClickMs;
    // A third press starts a new pair instead of making another double click.
    lastPressMs_ = out.mouse.doubleClick ? INT64_MIN / 2 : now;
    lastPressWhere_ = in.where;
  } else {
    out.what = in.kind == InputEvent::Kind::kMouseRelease ? evMouseUp : evMouseMove;
  }
}

void Application::screenResized(Point s) {
  buffer_.resize(s.x, s.y);
  env_.screen.invalidate();
  requestScreenUpdate();
  // Under the smallest screen only the notice shows: the windows wait where they are
  // for the screen to grow again.
  if (screenTooSmall()) return;
  changeBounds({0, 0, s.x, s.y});
  desktop_->changeBounds(desktopBounds(s));
  menuBar_->changeBounds(menuBarBounds(s));
  statusLine_->changeBounds(statusLineBounds(s));
  env_.screen.invalidate();
  requestScreenUpdate();
}

bool Application::screenTooSmall() const {
  const Point s = env_.screen.size();
  return s.x < kMinimumScreen.x || s.y < kMinimumScreen.y;
}

void Application::showScreenTooSmall() {
  const Point s = env_.screen.size();
  const std::string notice = "Needs a terminal of " + std::to_string(kMinimumScreen.x) + " x " +
                             std::to_string(kMinimumScreen.y) + ", this is " + std::to_string(s.x) +
                             " x " + std::to_string(s.y) + " (Alt-X ends)";
  buffer_.resize(s.x, s.y);
  // On a narrow screen the notice wraps rather than losing its end.
  const std::vector<TextLine> lines = layoutText(notice, s.x);
  for (int y = 0; y < s.y && y < static_cast<int>(lines.size()); ++y) {
    const std::string& line = lines[static_cast<size_t>(y)].text;
    for (int x = 0; x < s.x && x < static_cast<int>(line.size()); ++x) {
      buffer_.at(x, y).ch = static_cast<uint8_t>(line[static_cast<size_t>(x)]);
    }
  }
  env_.screen.present(buffer_, CursorState{});
  buffer_.clearDamage();
}

void Application::flushScreen() {
  // The damage is taken even if only the notice is drawn; when the screen grows again,
  // screenResized() asks for a new update.
  const ScreenDamage damage = session_.takeScreenDamage();
  if (damage.none()) return;
  if (screenTooSmall()) {
    showScreenTooSmall();
    return;
  }
  compose(damage);
  env_.screen.present(buffer_, cursor_);
  buffer_.clearDamage();
}

void Application::compose(const ScreenDamage& damage) {
  const Point s = env_.screen.size();
  // The screen's size may differ from the buffer's here, and then a partial repaint would not do.
  const bool resized = buffer_.width() != s.x || buffer_.height() != s.y;
  if (resized) buffer_.resize(s.x, s.y);
  Canvas canvas(buffer_, owners_);
  if (damage.everything || resized) {
    canvas.paint(*this, {0, 0}, {0, 0, s.x, s.y});
  } else if (!damage.areas.empty()) {
    // Copied, because the areas of views that show others are added: a change beneath them changes
    // them too.
    std::vector<Rect> areas = damage.areas;
    addFollowers(*this, areas);
    for (const Rect& area : areas) canvas.paint(*this, {0, 0}, area);
  }
  View* leaf = this;
  // Follows the current subviews down to the innermost one, or stops at a group that has none.
  while (Group* g = leaf->asGroup()) {
    if (g->current() == nullptr) break;
    leaf = g->current();
  }
  cursor_ = CursorState{};
  if (leaf->getState(sfCursorVis) && leaf->getState(sfFocused)) {
    const Point p = leaf->makeGlobal(leaf->cursor());
    // The cursor shows only where the leaf itself owns the cell, so a view lying over it hides the
    // cursor.
    if (canvas.ownerAt(p) == leaf) cursor_ = {p, true, leaf->getState(sfCursorIns)};
  }
}

}  // namespace toolkit
