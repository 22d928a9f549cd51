// SPDX-License-Identifier: GPL-3.0-or-later
// The application on a headless screen: drawing order and clipping, the status
// line and menu bar, modal runs, window keys, the wheel and the idle callback.
#include "platform/toolkit/application.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/fake_heap_gauge.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/static_text.h"
#include "platform/toolkit/window.h"

namespace toolkit {
namespace {

// Drives an application against a headless screen, scripted input and a test clock. The tests put
// windows or dialogs on the desktop, script keys, clicks or resizes, and let the application work
// through them with processPendingInput(), run() or a modal execView(). They then look at screen
// cells, bounds, the current window or the counters of CountingApp. Cells are read only after a
// call that brings the screen up to date, such as flushScreen(). Desktop coordinates start one row
// below the screen's, under the menu bar.
constexpr uint16_t cmTest = 3000;

// Counts idle calls and cmTest commands, and can type Esc from within idle(), which lets a test
// act in the middle of a modal loop.
class CountingApp : public Application {
 public:
  using Application::Application;
  void idle() override {
    ++idleCalls;
    // The counter is raised first, so the first call is number 1 and the default escAtIdleCall of
    // 0 matches no call.
    if (idleCalls == escAtIdleCall && input != nullptr) input->key(kb::kEsc);
  }
  std::optional<int64_t> nextDeadlineMs() override {
    if (deadlineEveryMs == 0) return std::nullopt;
    // Counted from the present moment at each call, so the deadline moves on with the clock
    // instead of staying in the past once it is reached.
    return clock().monotonicMs() + deadlineEveryMs;
  }
  void handleEvent(Event& event) override {
    // Counted and cleared before the base class looks at the event, so the base class does not get
    // it as a command.
    if (event.what == evCommand && event.message.command == cmTest) {
      ++testCommands;
      clearEvent(event);
    }
    Application::handleEvent(event);
  }
  int idleCalls = 0;
  int testCommands = 0;
  int64_t deadlineEveryMs = 0;
  int escAtIdleCall = 0;
  ScriptedInput* input = nullptr;
};

// One item with two highlighted parts: the P gives the Alt letter, while "legend" is only coloured
// like a hot letter. The tests use Alt+P, F10 with Enter and a click to send cmTest.
std::unique_ptr<MenuBar> testMenu(const Rect& r) {
  return std::make_unique<MenuBar>(
      r, std::vector<MenuItem>{{"~P~resets   ~legend~", cmTest, 0, 0, {}}});
}

// A view that refuses a command, to stop a modal run or the quit.
class Refuser : public View {
 public:
  explicit Refuser(uint16_t refused) : View({1, 1, 2, 2}), refused_(refused) {}
  bool valid(uint16_t command) override {
    ++asked;
    // Refuses only if the very first question is about refused_. Every question counts, so an
    // earlier one about another command uses up the refusal.
    return command != refused_ || asked > 1;
  }
  int asked = 0;

 private:
  uint16_t refused_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  // Declared before app, so it is built first and destroyed last; app works on its screen, input
  // and clock.
  HeadlessEnvironment env;
  CountingApp app{{env.screen, env.input, env.clock}, testMenu};
};

TEST_F(ApplicationTest, ShowsMenuBarDesktopAndStandardStatusLine) {
  app.flushScreen();
  EXPECT_EQ(env.screen.rowText(0).substr(0, 20), " Presets   legend   ");
  EXPECT_EQ(env.screen.attrAt(1, 0), 0x74) << "hot letter";
  EXPECT_EQ(env.screen.attrAt(2, 0), 0x70);
  EXPECT_EQ(env.screen.attrAt(11, 0), 0x74) << "legend";
  EXPECT_EQ(env.screen.rowText(24).substr(0, 12), " Alt-X Exit ");
  EXPECT_EQ(env.screen.charAt(10, 10), 0xB1);
  EXPECT_EQ(app.desktop()->application(), &app);
}

// Covers both orders of two overlapping windows: first the one inserted last is in front and
// active, then select() brings the other forward.
TEST_F(ApplicationTest, WindowsAreClippedAndDrawnInZOrderWithShadows) {
  auto* back = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 20, 8}, "Back"));
  auto* front = app.desktop()->insert(std::make_unique<Window>(Rect{10, 4, 30, 10}, "Front"));
  app.flushScreen();
  // The front window covers the back one where they overlap (desktop row 4 = screen row 5).
  EXPECT_EQ(env.screen.charAt(10, 5), 0xC9) << "front's active double-line corner";
  EXPECT_EQ(env.screen.charAt(0, 1), 0xDA) << "back is passive: single line";
  EXPECT_NE(env.screen.find(" Back "), std::nullopt);
  // The shadow: two columns right of the front window, one row below.
  EXPECT_EQ(env.screen.attrAt(30, 6), 0x08);
  // Front takes desktop rows 4 to 9, which are screen rows 5 to 10, so the row below it is 11.
  EXPECT_EQ(env.screen.attrAt(12, 11), 0x08);
  back->select();
  app.flushScreen();
  // Back covers screen columns 0 to 19 and rows 1 to 8, so cell (10, 5) lies well inside its
  // border.
  EXPECT_EQ(env.screen.charAt(10, 5), ' ') << "back's interior now covers front's corner";
  EXPECT_EQ(env.screen.charAt(0, 1), 0xC9) << "back is active";
  // Front's right edge is column 29, clear of back, so its corner can still be seen and shows the
  // single line.
  EXPECT_EQ(env.screen.charAt(29, 5), 0xBF) << "front is passive";
  EXPECT_EQ(app.desktop()->current(), back);
  (void)front;
}

// Given views changed under, across and in front of other windows and their shadows,
// the screen composed from the changed areas only should be the screen composed whole.
TEST_F(ApplicationTest, ComposingTheChangedAreasGivesTheWholeComposition) {
  auto* back = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 30, 12}, "Back"));
  auto* under = back->insert(std::make_unique<StaticText>(Rect{1, 5, 28, 6}, "under"));
  auto* front = app.desktop()->insert(std::make_unique<Window>(Rect{10, 4, 40, 10}, "Front"));
  auto* inFront = front->insert(std::make_unique<StaticText>(Rect{1, 2, 28, 3}, "front"));
  auto* shaded = back->insert(std::make_unique<StaticText>(Rect{1, 10, 28, 11}, "shade"));
  app.flushScreen();
  const auto shown = [&] {
    std::string rows;
    for (int y = 0; y < 25; ++y) {
      rows += env.screen.rowText(y) + '\n';
      for (int x = 0; x < 80; ++x) rows += static_cast<char>(env.screen.attrAt(x, y));
    }
    return rows;
  };
  for (StaticText* changed : {under, inFront, shaded}) {
    changed->setText("changed text that runs to the edge and beyond");
    app.flushScreen();
    const std::string partial = shown();
    ASSERT_FALSE(env.screen.lastDamage().empty());
    EXPECT_LT(env.screen.lastDamage().size(), 3u) << "one text's rows";
    app.requestScreenUpdate();
    app.flushScreen();
    EXPECT_EQ(partial, shown());
  }
}

TEST_F(ApplicationTest, ViewsBeyondTheScreenAreClipped) {
  // On the screen this window would run to column 99 and row 30, while the last cell is at column
  // 79, row 24.
  app.desktop()->insert(std::make_unique<Window>(Rect{70, 20, 100, 30}, "Wide"));
  app.flushScreen();
  EXPECT_EQ(env.screen.charAt(70, 21), 0xC9);
  EXPECT_EQ(env.screen.rowText(24).substr(0, 5), " Alt-");
}

TEST_F(ApplicationTest, AltXAndAClickOnExitQuit) {
  env.input.key(kb::kAltX);
  EXPECT_EQ(app.run(), cmQuit);
  // A second run() on the same application must work after the first has ended. Column 3 lies in
  // the text "Alt-X Exit", which takes columns 1 to 10 of the status line.
  env.input.click({3, 24});
  EXPECT_EQ(app.run(), cmQuit);
}

TEST_F(ApplicationTest, QuitIsRefusedByAView) {
  auto* refuser = app.desktop()->insert(std::make_unique<Refuser>(cmQuit));
  env.input.key(kb::kAltX);
  // The first Alt-X meets the refusal and the run goes on; the second is let through and ends it.
  env.input.key(kb::kAltX);
  EXPECT_EQ(app.run(), cmQuit);
  EXPECT_EQ(refuser->asked, 2);
}

// Each of the three ways sends one command: Alt+P directly, F10 and Enter through the menu, and
// the click on the item's text. Hence the count of 3.
TEST_F(ApplicationTest, MenuItemSendsItsCommandByAltLetterF10AndClick) {
  env.input.key(altCode('P'));
  env.input.key(kb::kF10);
  env.input.key(kb::kEnter);
  env.input.click({3, 0});
  app.processPendingInput();
  EXPECT_EQ(app.testCommands, 3);
}

TEST_F(ApplicationTest, ModalDialogEndsWithTheCommandAfterTheControlsAgree) {
  auto dialog = std::make_unique<Dialog>(Rect{10, 5, 40, 15}, "Modal");
  auto* refuser = dialog->insert(std::make_unique<Refuser>(cmOK));
  env.input.push({});
  // Both commands are queued before the modal run starts, which then takes them in turn: the first
  // is refused, the second ends the run.
  app.putEvent(Event::command(cmOK));
  app.putEvent(Event::command(cmOK));
  EXPECT_EQ(app.desktop()->execView(dialog), cmOK);
  EXPECT_EQ(refuser->asked, 2) << "the first OK was refused";
  // The caller still holds the dialog after execView(), and the null owner shows that it was taken
  // off the desktop again.
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->owner(), nullptr);
}

TEST_F(ApplicationTest, EscCancelsAModalDialogWithoutAskingTheControls) {
  auto dialog = std::make_unique<Dialog>(Rect{10, 5, 40, 15}, "Modal");
  // This view would refuse the first cmCancel, so a run that asked it would not end on the single
  // Esc.
  auto* refuser = dialog->insert(std::make_unique<Refuser>(cmCancel));
  env.input.key(kb::kEsc);
  EXPECT_EQ(app.desktop()->execView(dialog), cmCancel);
  EXPECT_EQ(refuser->asked, 0);
}

TEST_F(ApplicationTest, IdleRunsInsideModalLoopsAndTheLoopSleepsUntilTheDeadline) {
  // Given a deadline each second and no input, the modal loop should sleep until
  // each deadline, run the idle callback there, and go on when the key comes.
  auto dialog = std::make_unique<Dialog>(Rect{10, 5, 40, 15}, "Modal");
  app.deadlineEveryMs = 1000;
  app.escAtIdleCall = 3;
  app.input = &env.input;
  const int64_t before = env.clock.monotonicMs();
  EXPECT_EQ(app.desktop()->execView(dialog), cmCancel);
  EXPECT_EQ(app.idleCalls, 3);
  // The idle calls come at 0, 1000 and 2000 ms and the third one types Esc, so three calls take
  // only two sleeps.
  EXPECT_EQ(env.clock.monotonicMs() - before, 2000);
}

TEST_F(ApplicationTest, DoubleClickNeedsTheSameCellWithinTheInterval) {
  struct Case {
    Point second;
    int64_t delayMs;
    bool doubleClick;
  };
  // The second press counts as a double click after 100 ms on the same cell, but not on the
  // neighbouring cell and not after 500 ms.
  const Case cases[] = {{{5, 5}, 100, true}, {{6, 5}, 100, false}, {{5, 5}, 500, false}};
  for (const Case& c : cases) {
    // Puts the first press far from the last press of the case before, which could otherwise pair
    // with it into a double click.
    env.clock.advanceMs(10'000);
    env.input.press({5, 5});
    env.input.release({5, 5});
    Event e;
    app.getEvent(e);
    EXPECT_FALSE(e.mouse.doubleClick);
    // Takes the release out of the input, so that the next getEvent() returns the second press.
    app.getEvent(e);
    env.clock.advanceMs(c.delayMs);
    env.input.press(c.second);
    app.getEvent(e);
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.mouse.doubleClick, c.doubleClick);
  }
}

// A view that notes the wheel's notches it is given.
class WheelTaker : public View {
 public:
  explicit WheelTaker(const Rect& bounds) : View(bounds) {
    options |= ofSelectable;
    eventMask |= evMouseWheel;
  }
  void handleEvent(Event& event) override {
    View::handleEvent(event);
    if (event.what != evMouseWheel) return;
    notches.push_back(event.mouse.wheel);
    clearEvent(event);
  }
  std::vector<int> notches;
};

// Given two windows, a notch over the one without the focus should reach the view under
// the pointer and leave the focus where it was.
TEST_F(ApplicationTest, AWheelNotchGoesToTheViewUnderThePointerAndMovesNoFocus) {
  auto* back = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 30, 10}, "Back"));
  auto* taker = back->insert(std::make_unique<WheelTaker>(Rect{1, 1, 29, 9}));
  auto* front = app.desktop()->insert(std::make_unique<Window>(Rect{40, 0, 70, 10}, "Front"));
  auto* other = front->insert(std::make_unique<WheelTaker>(Rect{1, 1, 29, 9}));
  front->select();
  env.input.wheel({5, 4}, 1);
  env.input.wheel({5, 4}, -1);
  env.input.wheel({50, 4}, 0);  // no notch at all
  app.processPendingInput();
  EXPECT_EQ(taker->notches, (std::vector<int>{1, -1}));
  EXPECT_TRUE(other->notches.empty());
  EXPECT_EQ(app.desktop()->current(), front);
  EXPECT_FALSE(taker->focused());
}

// Given input that arrives while the loop waits out a time, the wait should go on to its
// end, serving the deadlines, and the input should come afterwards, in order.
TEST_F(ApplicationTest, WaitKeepingInputWaitsItsTimeAndKeepsTheInput) {
  app.deadlineEveryMs = 5;
  env.input.type("ab");
  const int64_t start = env.clock.monotonicMs();
  app.waitKeepingInput(start + 20);
  EXPECT_EQ(env.clock.monotonicMs() - start, 20);
  EXPECT_GE(app.idleCalls, 4);
  Event e;
  app.getEvent(e);
  EXPECT_EQ(e.keyDown.charCode(), 'a');
  app.getEvent(e);
  EXPECT_EQ(e.keyDown.charCode(), 'b');
}

TEST_F(ApplicationTest, WindowKeysCycleCloseAndMoveWindows) {
  auto* w1 = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 20, 8}, "One"));
  auto* w2 = app.desktop()->insert(std::make_unique<Window>(Rect{30, 0, 50, 8}, "Two"));
  w2->select();
  env.input.key(kb::kF6);
  app.processPendingInput();
  EXPECT_EQ(app.desktop()->current(), w1);
  env.input.key(kb::kShiftF6);
  app.processPendingInput();
  EXPECT_EQ(app.desktop()->current(), w2);
  // Ctrl+F5, two steps right, Enter.
  env.input.key(kb::kCtrlF5);
  env.input.key(kb::kRight);
  env.input.key(kb::kRight);
  env.input.key(kb::kEnter);
  app.processPendingInput();
  // Two steps of one column each from the starting column 30.
  EXPECT_EQ(w2->getBounds().left, 32);
  // Ctrl+F5 and Esc puts it back.
  env.input.key(kb::kCtrlF5);
  // This step would leave the top at 1; Esc must bring back the 0 from before the move.
  env.input.key(kb::kDown);
  env.input.key(kb::kEsc);
  app.processPendingInput();
  EXPECT_EQ(w2->getBounds().top, 0);
  env.input.key(kb::kAltF3);
  app.processPendingInput();
  // The desktop has let the window go, so from here w2 serves only as a pointer value to look for
  // and is not read through.
  EXPECT_FALSE(app.desktop()->contains(w2));
  EXPECT_EQ(app.desktop()->current(), w1);
}

TEST_F(ApplicationTest, DraggingTheTitleBarMovesTheWindow) {
  auto* w = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 20, 8}, "Drag"));
  // Screen row 1 is the window's top row, where its title is. The window follows the whole way
  // from the press at (8, 1) to the release at (13, 5), 5 columns and 4 rows, so the release
  // position counts as well as the move.
  env.input.press({8, 1});
  env.input.move({12, 4});
  env.input.release({13, 5});
  app.processPendingInput();
  EXPECT_EQ(w->getBounds().topLeft(), (Point{5, 4}));
}

TEST_F(ApplicationTest, TooSmallScreenSaysWhatItNeedsAndTakesOnlyAltX) {
  InputEvent resize;
  resize.kind = InputEvent::Kind::kResize;
  env.screen.setSize({60, 20});
  env.input.push(resize);
  env.input.key(0x1900);  // Alt+P, the menu item
  env.input.click({2, 0});
  app.processPendingInput();
  EXPECT_EQ(env.screen.rowText(0).substr(0, 57),
            "Needs a terminal of 80 x 25, this is 60 x 20 (Alt-X ends)");
  EXPECT_FALSE(env.screen.cursor().visible);
  // Neither Alt+P nor the click on the menu's place got through while the notice was shown.
  EXPECT_EQ(app.testCommands, 0);

  env.screen.setSize({80, 25});
  env.input.push(resize);
  env.input.key(0x1900);
  app.processPendingInput();
  EXPECT_EQ(app.testCommands, 1);
  EXPECT_EQ(env.screen.rowText(0).substr(0, 10), " Presets  ");

  // On a narrow screen the notice wraps.
  env.screen.setSize({30, 10});
  env.input.push(resize);
  app.processPendingInput();
  // The text up to the comma is 28 characters long; with "this" it would need 33, more than the 30
  // columns, so the line breaks there.
  EXPECT_EQ(env.screen.rowText(0).substr(0, 28), "Needs a terminal of 80 x 25,");
  EXPECT_EQ(env.screen.rowText(1).substr(0, 28), "this is 30 x 10 (Alt-X ends)");

  // A single missing column is enough to make the screen too small, and Alt-X must still end the
  // run.
  env.screen.setSize({79, 25});
  env.input.push(resize);
  env.input.key(kb::kAltX);
  EXPECT_EQ(app.run(), cmQuit);
}

// Sets the new size on the screen before the event is read, because the event is given only its
// kind. The application has dealt with the resize when this returns.
void resizeScreen(HeadlessEnvironment& env, Application& app, Point size) {
  InputEvent resize;
  resize.kind = InputEvent::Kind::kResize;
  env.screen.setSize(size);
  env.input.push(resize);
  app.processPendingInput();
}

TEST_F(ApplicationTest, OnAResizeWindowsKeepTheirSizeAndOnlyThoseThatWouldLeaveAreCentred) {
  // Given a centred dialog, a centred one the operator moved, one placed at 2,2 and one
  // near the right edge, on an 80 x 25 screen (a desktop of 80 x 23).
  auto centred = std::make_unique<Dialog>(Rect{0, 0, 20, 7}, "Centred");
  // Set before the insertion, after which the dialog is found centred.
  centred->options |= ofCentered;
  auto* c = app.desktop()->insert(std::move(centred));
  auto moved = std::make_unique<Dialog>(Rect{0, 0, 20, 7}, "Moved");
  moved->options |= ofCentered;
  auto* m = app.desktop()->insert(std::move(moved));
  // Grabs the title row 8 columns in and lets go at the same spot of a dialog placed at (3, 2);
  // the 1 added to the rows is the menu bar.
  env.input.press({m->getBounds().left + 8, m->getBounds().top + 1});
  env.input.release({3 + 8, 2 + 1});
  app.processPendingInput();
  ASSERT_EQ(m->getBounds().topLeft(), (Point{3, 2}));
  ASSERT_TRUE(m->movedByOperator());
  auto* placed = app.desktop()->insert(std::make_unique<Dialog>(Rect{2, 2, 30, 12}, "Placed"));
  auto* edge = app.desktop()->insert(std::make_unique<Dialog>(Rect{60, 10, 80, 20}, "Edge"));
  // The free space is halved and rounded down: (80 - 20) / 2 = 30 and (23 - 7) / 2 = 8.
  EXPECT_EQ(c->getBounds(), (Rect{30, 8, 50, 15}));

  resizeScreen(env, app, {120, 40});
  // The desktop is now 120 x 38, which gives (120 - 20) / 2 = 50 and (38 - 7) / 2 = 15.
  EXPECT_EQ(c->getBounds(), (Rect{50, 15, 70, 22})) << "centred again";
  EXPECT_EQ(m->getBounds(), (Rect{3, 2, 23, 9})) << "where the operator put it";
  EXPECT_EQ(placed->getBounds(), (Rect{2, 2, 30, 12}));
  EXPECT_EQ(edge->getBounds(), (Rect{60, 10, 80, 20}));

  // Back to 80 x 25, then 100 x 30 with the moved one off the narrower screen's edge.
  m->moveTo(90, 20);
  resizeScreen(env, app, {80, 25});
  EXPECT_EQ(c->getBounds(), (Rect{30, 8, 50, 15}));
  EXPECT_EQ(m->getBounds(), (Rect{30, 8, 50, 15})) << "it would have left the screen";
  EXPECT_EQ(edge->getBounds(), (Rect{60, 10, 80, 20})) << "it still fits";
  // The edge dialog reaches column 80 and would be centred if a 70 column screen were laid out, so
  // its bounds show that nothing was moved.
  resizeScreen(env, app, {70, 25});
  EXPECT_EQ(edge->getBounds(), (Rect{60, 10, 80, 20})) << "too small a screen lays nothing out";
  resizeScreen(env, app, {80, 25});
  EXPECT_EQ(edge->getBounds(), (Rect{60, 10, 80, 20}));
}

TEST_F(ApplicationTest, ShiftF6SendsTheFrontWindowBehindTheOthersButNotBehindViewsWithoutFocus) {
  auto box = std::make_unique<Window>(Rect{0, 10, 20, 15}, "Box");
  // The complement is an int, so the cast brings it back to the 16 bits of the option flags.
  box->options &= static_cast<uint16_t>(~ofSelectable);
  View* b = app.desktop()->insert(std::move(box));
  auto* w1 = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 20, 8}, "One"));
  auto* w2 = app.desktop()->insert(std::make_unique<Window>(Rect{30, 0, 50, 8}, "Two"));
  w2->select();
  env.input.key(kb::kShiftF6);
  app.processPendingInput();
  const auto& views = app.desktop()->subviews();
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[0].get(), app.desktop()->background());
  EXPECT_EQ(views[1].get(), b);
  // The list runs from back to front. The window sent back stops just in front of the unselectable
  // box, which keeps its place above the background.
  EXPECT_EQ(views[2].get(), w2);
  EXPECT_EQ(views[3].get(), w1);
}

TEST_F(ApplicationTest, AWindowsFrameFollowsItsSize) {
  auto* w = app.desktop()->insert(std::make_unique<Window>(Rect{0, 0, 20, 8}, "Grow"));
  w->changeBounds({0, 0, 30, 10});
  app.processPendingInput();
  EXPECT_EQ(w->frame()->getBounds(), (Rect{0, 0, 30, 10}));
  EXPECT_EQ(env.screen.charAt(29, 1 + 9), 0xBC) << "the bottom right corner";
}

// The end of the session is process-wide and final, so these run in a child process.
using ApplicationDeathTest = ApplicationTest;

// The child's exit code carries the result, since its changed counters are not seen by the parent.
// It is 0 only if no cmTest was handled and the typed key is still unread.
TEST_F(ApplicationDeathTest, TerminationComesBeforeQueuedEventsAndKeys) {
  // Given commands queued and keys typed, a termination signal should end the
  // run before any of them is handled.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 5; ++i) app.putEvent(Event::command(cmTest));
        env.input.key(kb::kF10);
        env.input.signalTermination();
        app.run();
        std::_Exit(app.testCommands == 0 && !env.input.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Here the termination arrives as an input event, not through signalTermination(). The modal run
// must give cmCancel, the same result as Esc.
TEST_F(ApplicationDeathTest, TerminationDuringAModalBoxWithoutDeadlineIsNotWaitedOut) {
  // Given a modal run with no deadline and the signal read while it looks for
  // input, the run should end instead of waiting for a key that never comes.
  EXPECT_EXIT(
      {
        InputEvent terminate;
        terminate.kind = InputEvent::Kind::kTerminate;
        env.input.push(terminate);
        auto dialog = std::make_unique<Dialog>(Rect{10, 5, 40, 15}, "Fatal");
        const uint16_t ended = app.desktop()->execView(dialog);
        std::_Exit(ended == cmCancel ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationTest, ValidViewRefusesWhenMemoryIsLow) {
  platform::FakeHeapGauge gauge(1000);
  const platform::ScopedHeapGauge installed(gauge);
  EXPECT_EQ(app.validView(std::make_unique<View>(Rect{})), nullptr);
  gauge.setFreeBytes(10 << 20);
  EXPECT_NE(app.validView(std::make_unique<View>(Rect{})), nullptr);
}

}  // namespace
}  // namespace toolkit
