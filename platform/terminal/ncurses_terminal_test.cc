// SPDX-License-Identifier: GPL-3.0-or-later
// The real terminal on a pseudo-terminal: what present() sends, and keys, mouse
// reports and the wheel, resizes, signals and a hang-up as the events read() delivers.
#include "platform/terminal/ncurses_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal/pseudo_terminal.h"
#include "platform/toolkit/keys.h"

namespace platform {
namespace {

namespace kb = toolkit::kb;
using std::chrono::milliseconds;
using toolkit::InputEvent;

constexpr milliseconds kPatience{5000};

class NcursesTerminalTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { open(false); }

  void open(bool catchSignals) {
    terminal_.reset();
    pty_ = PseudoTerminal::open(80, 25);
    ASSERT_NE(pty_, nullptr);
    TerminalOptions options;
    options.in = pty_->in();
    options.out = pty_->out();
    options.type = GetParam();
    options.locale = "C.UTF-8";
    options.catchSignals = catchSignals;
    std::string error;
    terminal_ = NcursesTerminal::open(options, error);
    ASSERT_NE(terminal_, nullptr) << error;
    startOutput_ = pty_->takeOutput();
  }

  void TearDown() override { terminal_.reset(); }

  // The events up to the F10 typed after `bytes`.
  std::vector<InputEvent> eventsOf(const std::string& bytes) {
    pty_->type(bytes + "\033[21~");
    std::vector<InputEvent> events;
    while (terminal_->wait(kPatience)) {
      InputEvent event;
      while (terminal_->read(event)) {
        if (event.kind == InputEvent::Kind::kKey && event.keyCode == kb::kF10) return events;
        events.push_back(event);
      }
    }
    ADD_FAILURE() << "no F10 after the input";
    return events;
  }

  std::vector<uint16_t> keysOf(const std::string& bytes) {
    std::vector<uint16_t> keys;
    for (const InputEvent& e : eventsOf(bytes)) {
      if (e.kind == InputEvent::Kind::kKey) keys.push_back(e.keyCode);
    }
    return keys;
  }

  InputEvent nextEvent() {
    InputEvent event;
    while (!terminal_->read(event)) {
      if (!terminal_->wait(kPatience)) {
        ADD_FAILURE() << "no event";
        return {};
      }
    }
    return event;
  }

  std::unique_ptr<PseudoTerminal> pty_;
  std::unique_ptr<NcursesTerminal> terminal_;
  std::string startOutput_;
};

toolkit::ScreenBuffer framedScreen() {
  toolkit::ScreenBuffer buffer(80, 25);
  for (int x = 0; x < 80; ++x) {
    buffer.at(x, 0) = {0xCD, 0x1F};
    buffer.at(x, 24) = {static_cast<uint8_t>('A' + x % 26), 0x70};
  }
  return buffer;
}

TEST_P(NcursesTerminalTest, StartsInUtf8With256Colours) {
  EXPECT_FALSE(terminal_->asciiOnly());
  EXPECT_EQ(terminal_->colourDepth(), ColourDepth::k256);
  EXPECT_EQ(terminal_->size(), (toolkit::Point{80, 25}));
}

// Given a screen already shown, presenting it again should send nothing, and
// one changed cell only a few dozen bytes (its two colours of the 256 take 20).
TEST_P(NcursesTerminalTest, PresentSendsOnlyChanges) {
  toolkit::ScreenBuffer buffer = framedScreen();
  terminal_->present(buffer, {});
  const std::string first = pty_->takeOutput();
  EXPECT_NE(first.find("\u2550"), std::string::npos);
  EXPECT_NE(first.find("XYZ"), std::string::npos);

  terminal_->present(buffer, {});
  EXPECT_EQ(pty_->takeOutput(), "");

  buffer.at(40, 12) = {'7', 0x1E};
  terminal_->present(buffer, {});
  const std::string change = pty_->takeOutput();
  EXPECT_NE(change.find('7'), std::string::npos);
  EXPECT_LE(change.size(), 64u);

  terminal_->invalidate();
  terminal_->present(buffer, {});
  EXPECT_GT(pty_->takeOutput().size(), first.size() / 2);
}

TEST_P(NcursesTerminalTest, ControlBytesNeverReachTheTerminalRaw) {
  toolkit::ScreenBuffer buffer(80, 25);
  for (int i = 0; i < 32; ++i) buffer.at(i, 3) = {static_cast<uint8_t>(i), 0x07};
  buffer.at(40, 3) = {0x7F, 0x07};
  buffer.at(79, 24) = {0xFF, 0x07};
  terminal_->present(buffer, {});
  const std::string out = pty_->takeOutput();
  // Cursor movement and charset shifts are ncurses' own; a bell or DEL could only be data.
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(out.find('\x7f'), std::string::npos);
  EXPECT_NE(out.find("\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
                     "\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191"
                     "\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"),
            std::string::npos);
  EXPECT_NE(out.find("\u2302"), std::string::npos);
}

TEST_P(NcursesTerminalTest, CursorFollowsTheState) {
  // The overwrite cursor must undo the start's \E[?25l, whatever the terminal's cvvis.
  terminal_->present(framedScreen(), {{5, 7}, true, false});
  const std::string shown = pty_->takeOutput();
  EXPECT_NE(shown.find("\033[8;6H"), std::string::npos) << shown;
  EXPECT_NE(shown.find("25h"), std::string::npos) << shown;
  terminal_->present(framedScreen(), {{5, 7}, false, false});
  EXPECT_NE(pty_->takeOutput().find("\033[?25l"), std::string::npos);
  terminal_->present(framedScreen(), {{5, 7}, true, true});
  EXPECT_NE(pty_->takeOutput().find("25h"), std::string::npos);
}

TEST_P(NcursesTerminalTest, KeySequencesBecomeBiosCodes) {
  const struct {
    const char* bytes;
    uint16_t key;
  } cases[] = {
      {"\033OA", kb::kUp},
      {"\033[2~", kb::kIns},
      {"\033[3~", kb::kDel},
      {"\033[1~", kb::kHome},
      {"\033[4~", kb::kEnd},
      {"\033OH", kb::kHome},
      {"\033OF", kb::kEnd},
      {"\033[5~", kb::kPgUp},
      {"\033[6~", kb::kPgDn},
      {"\033[5;5~", kb::kCtrlPgUp},
      {"\033[6;5~", kb::kCtrlPgDn},
      {"\033[1;5D", kb::kCtrlLeft},
      {"\033[1;5C", kb::kCtrlRight},
      {"\033Ok", kb::kGrayPlus},
      {"\033Om", kb::kGrayMinus},
      {"\033OM", kb::kEnter},
      // The keypad in application mode types what it types on the PC with NumLock on.
      {"\033Op", 0x5230},
      {"\033Oq", 0x4F31},
      {"\033Or", 0x5032},
      {"\033Os", 0x5133},
      {"\033Ou", 0x4C35},
      {"\033Ow", 0x4737},
      {"\033Oy", 0x4939},
      {"\033On", 0x532E},
      {"\033Oj", 0x372A},
      {"\033Oo", 0x352F},
      {"\033[15~", kb::kF5},
      {"\033[15;5~", kb::kCtrlF5},
      {"\033[17;2~", kb::kShiftF6},
      {"\033[Z", kb::kShiftTab},
      {"\r", kb::kEnter},
      {"\x7f", kb::kBack},
      {"\x08", kb::kBack},
      {"\t", kb::kTab},
      {"\x0c", kb::kCtrlL},
      {"\033x", kb::kAltX},
      {"\033X", kb::kAltX},
      {"\033p", 0x1900},
      {"+", 0x0D2B},
      {"-", 0x0C2D},
      {"\xc3\xa9", 0x0082},
      {"\xe2\x82\xac", kb::kNoKey},
  };
  for (const auto& c : cases) {
    const std::vector<uint16_t> keys = keysOf(c.bytes);
    std::vector<uint16_t> expected;
    if (c.key != kb::kNoKey) expected.push_back(c.key);
    EXPECT_EQ(keys, expected) << "bytes " << testing::PrintToString(std::string(c.bytes));
  }
}

// Given Esc with nothing behind it, it should act on its own (after the short
// escape delay), and Esc twice should be two Escs, not Alt+Esc.
TEST_P(NcursesTerminalTest, LoneEscActsAlone) {
  for (const std::string bytes : {"\033", "\033\033"}) {
    pty_->type(bytes);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const InputEvent event = nextEvent();
      EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
      EXPECT_EQ(event.keyCode, kb::kEsc);
    }
  }
  InputEvent event;
  EXPECT_FALSE(terminal_->read(event));
}

TEST_P(NcursesTerminalTest, MousePressDragAndRelease) {
  // Both report formats: the one the terminal type asks for, 1-based.
  const std::string sgr = "\033[<0;5;3M\033[<32;6;3M\033[<32;7;4M\033[<0;7;4m";
  const std::string legacy = "\033[M %#\033[M@&#\033[M@'$\033[M#'$";
  const bool usesSgr = startOutput_.find("1006") != std::string::npos;
  const std::vector<InputEvent> events = eventsOf(usesSgr ? sgr : legacy);
  ASSERT_EQ(events.size(), 4u);
  const struct {
    InputEvent::Kind kind;
    toolkit::Point where;
    uint8_t buttons;
  } expected[] = {
      {InputEvent::Kind::kMousePress, {4, 2}, 1},
      {InputEvent::Kind::kMouseMove, {5, 2}, 1},
      {InputEvent::Kind::kMouseMove, {6, 3}, 1},
      {InputEvent::Kind::kMouseRelease, {6, 3}, 0},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].where, expected[i].where) << i;
    EXPECT_EQ(events[i].buttons, expected[i].buttons) << i;
  }
}

// Given a terminal type with the classic report, SGR reports are asked for and read,
// so that a click beyond column 223 arrives where it was; a terminal that ignores the
// request still sends classic reports, which are read too. Where SGR reports are the
// type's own (xterm-256color), they are read the same way.
TEST_P(NcursesTerminalTest, SgrReportsAreAskedForAndReadBeyondColumn223) {
  EXPECT_NE(startOutput_.find("1006"), std::string::npos) << "both terminal types have SGR";
  const bool classic = std::string(GetParam()).starts_with("tmux");
  const std::vector<InputEvent> events =
      eventsOf("\033[<0;300;60M\033[<0;300;60m\033[<2;9;2M\033[<2;9;2m\033[<1;5;5M" +
               std::string(classic ? "\033[M %#" : "\033[<0;5;3M"));
  const struct {
    InputEvent::Kind kind;
    toolkit::Point where;
    uint8_t buttons;
  } expected[] = {
      {InputEvent::Kind::kMousePress, {299, 59}, 1},
      {InputEvent::Kind::kMouseRelease, {299, 59}, 0},
      {InputEvent::Kind::kMousePress, {8, 1}, 2},
      {InputEvent::Kind::kMouseRelease, {8, 1}, 0},
      {InputEvent::Kind::kMousePress, {4, 2}, 1},  // after the middle button, dropped
  };
  ASSERT_EQ(events.size(), 5u);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].where, expected[i].where) << i;
    EXPECT_EQ(events[i].buttons, expected[i].buttons) << i;
  }
  terminal_->restore();
  EXPECT_NE(pty_->takeOutput().find("1006"), std::string::npos) << "the reports end";
}

TEST_P(NcursesTerminalTest, StartAndExitSequences) {
  const bool xterm = std::string(GetParam()).starts_with("xterm");
  EXPECT_EQ(startOutput_.find("\033[?1036h") != std::string::npos, xterm);
  const size_t motion = startOutput_.find("\033[?1002h");
  ASSERT_NE(motion, std::string::npos);
  EXPECT_GT(motion, startOutput_.find("1000h"));  // the later mode wins
  terminal_->restore();
  terminal_->restore();
  const std::string exit = pty_->takeOutput();
  EXPECT_NE(exit.find("\033[?1049l"), std::string::npos);
  EXPECT_NE(exit.find("\033[?1002l"), std::string::npos);
  EXPECT_EQ(exit.find("\033[?1036l") != std::string::npos, xterm);
  // After restoring, drawing must not take the terminal back.
  terminal_->present(framedScreen(), {});
  EXPECT_EQ(pty_->takeOutput(), "");
}

TEST_P(NcursesTerminalTest, ResizeIsReported) {
  pty_->resize(100, 30);
  raise(SIGWINCH);  // the kernel sends it only to the terminal's own processes
  const InputEvent event = nextEvent();
  EXPECT_EQ(event.kind, InputEvent::Kind::kResize);
  EXPECT_EQ(terminal_->size(), (toolkit::Point{100, 30}));
  toolkit::ScreenBuffer buffer(100, 30);
  buffer.at(99, 29) = {'Z', 0x07};
  terminal_->present(buffer, {});
  EXPECT_NE(pty_->takeOutput().find('Z'), std::string::npos);
}

// A pipe as a wake source that notes how often its descriptors were asked for and
// what poll() found for them.
class PipeWakeSource : public WakeSource {
 public:
  PipeWakeSource() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeWakeSource() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void appendPollFds(std::vector<pollfd>& fds) const override {
    ++listed;
    fds.push_back({fds_[0], POLLIN, 0});
  }
  uint64_t pollFdsGeneration() const override { return generation; }
  void pollResults(std::span<const pollfd> fds) override { results.assign(fds.begin(), fds.end()); }
  void wake() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }

  mutable int listed = 0;
  uint64_t generation = 0;
  std::vector<pollfd> results;

 private:
  int fds_[2];
};

// Given a wake source, wait() should end when it is ready without reporting input,
// hand it what poll() found, and ask for its descriptors again only when they change.
TEST_P(NcursesTerminalTest, WakeSourceEndsTheWaitAndGetsWhatPollFound) {
  PipeWakeSource source;
  terminal_->addWakeSource(&source);
  EXPECT_FALSE(terminal_->wait(milliseconds{0}));
  EXPECT_FALSE(terminal_->wait(milliseconds{0}));
  EXPECT_EQ(source.listed, 1);
  source.wake();
  EXPECT_FALSE(terminal_->wait(kPatience));
  ASSERT_EQ(source.results.size(), 1u);
  EXPECT_EQ(source.results[0].revents, POLLIN);
  ++source.generation;
  EXPECT_FALSE(terminal_->wait(milliseconds{0}));
  EXPECT_EQ(source.listed, 2);
  pty_->type("a");
  EXPECT_TRUE(terminal_->wait(kPatience));
  InputEvent event;
  ASSERT_TRUE(terminal_->read(event));
  EXPECT_EQ(event.keyCode, toolkit::keyCodeOfChar('a'));
}

// Given a terminal that has gone away, read() should report kTerminate once and
// wait() then only wait out its timeout instead of spinning on EIO.
TEST_P(NcursesTerminalTest, HangUpTerminatesOnce) {
  pty_->hangUp();
  EXPECT_EQ(nextEvent().kind, InputEvent::Kind::kTerminate);
  InputEvent event;
  EXPECT_FALSE(terminal_->read(event));
  EXPECT_FALSE(terminal_->wait(milliseconds{0}));
  EXPECT_FALSE(terminal_->read(event));
}

TEST_P(NcursesTerminalTest, TerminationSignalsBecomeAnEvent) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                     SIGSTKFLT, SIGPWR, SIGXCPU, SIGRTMIN, SIGRTMAX}) {
    open(true);
    raise(signal);
    EXPECT_EQ(nextEvent().kind, InputEvent::Kind::kTerminate) << signal;
    InputEvent event;
    EXPECT_FALSE(terminal_->read(event));
  }
}

// Given keys already read from the terminal, a signal should come before them
// and the keys should be dropped.
TEST_P(NcursesTerminalTest, SignalOvertakesQueuedKeys) {
  open(true);
  pty_->type(std::string(50, 'a'));
  const InputEvent first = nextEvent();
  EXPECT_EQ(first.kind, InputEvent::Kind::kKey);
  raise(SIGTERM);
  EXPECT_TRUE(terminal_->terminationRequested());
  EXPECT_EQ(nextEvent().kind, InputEvent::Kind::kTerminate);
  InputEvent event;
  EXPECT_FALSE(terminal_->read(event));
}

// The wheel on each kind of terminal the console meets: xterm's own SGR reports, tmux's
// and screen's classic ones, and the SGR reports we ask them for.
class WheelTest : public NcursesTerminalTest {};

// Given notches up and down in both report formats, each should arrive as one wheel event
// where the pointer was, holding no button, and a click after them as before; a sideways
// wheel (SGR 66, 67) is no notch, nor a press.
TEST_P(WheelTest, NotchesArriveInBothReportFormats) {
  const std::string sgr = "\033[<64;5;3M\033[<65;300;60M\033[<66;5;3M\033[<67;5;3M";
  // The classic report: 32 + 64 (up) or 65 (down), then 33 + column and 33 + row.
  const std::string classic = "\033[M`%#\033[Ma&$";
  const bool readsClassic = !std::string(GetParam()).starts_with("xterm");
  const std::vector<InputEvent> events =
      eventsOf(sgr + (readsClassic ? classic : "") + "\033[<0;2;2M\033[<0;2;2m");
  struct Expected {
    InputEvent::Kind kind;
    toolkit::Point where;
    int wheel;
  };
  std::vector<Expected> expected = {
      {InputEvent::Kind::kMouseWheel, {4, 2}, 1},
      {InputEvent::Kind::kMouseWheel, {299, 59}, -1},
  };
  if (readsClassic) {
    expected.push_back({InputEvent::Kind::kMouseWheel, {4, 2}, 1});
    expected.push_back({InputEvent::Kind::kMouseWheel, {5, 3}, -1});
  }
  expected.push_back({InputEvent::Kind::kMousePress, {1, 1}, 0});
  expected.push_back({InputEvent::Kind::kMouseRelease, {1, 1}, 0});
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].where, expected[i].where) << i;
    EXPECT_EQ(events[i].wheel, expected[i].wheel) << i;
    if (events[i].kind == InputEvent::Kind::kMouseWheel) {
      EXPECT_EQ(events[i].buttons, 0) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, WheelTest,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('-'));
                         });

INSTANTIATE_TEST_SUITE_P(TerminalTypes, NcursesTerminalTest,
                         ::testing::Values("xterm-256color", "tmux-256color"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('-'));
                         });

// Given SIGTSTP from outside (in raw mode Ctrl+Z is a key), the terminal should stop
// the process as the signal's default does and, once continued, ask for the whole
// screen again.
TEST(NcursesTerminalSuspendTest, SigtstpStopsTheProcessAndContinuingAsksForTheScreen) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A group of its own under this process: not orphaned, so the stop is not dropped.
    setpgid(0, 0);
    const std::unique_ptr<PseudoTerminal> pty = PseudoTerminal::open(80, 25);
    TerminalOptions options;
    options.in = pty->in();
    options.out = pty->out();
    options.type = "xterm-256color";
    options.locale = "C.UTF-8";
    options.catchSignals = false;
    std::string error;
    const std::unique_ptr<NcursesTerminal> terminal = NcursesTerminal::open(options, error);
    if (terminal == nullptr || write(ready[1], "r", 1) != 1) _exit(3);
    for (int i = 0; i < 100; ++i) {
      terminal->wait(milliseconds(100));
      InputEvent event;
      while (terminal->read(event)) {
        if (event.kind == InputEvent::Kind::kResize) _exit(0);
      }
    }
    _exit(2);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << status;
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(ready[0]);
  close(ready[1]);
}

// Terminals that lack something the console needs.
class UnsuitableTerminalTest : public ::testing::Test {
 protected:
  std::unique_ptr<NcursesTerminal> open(const char* type, const char* locale) {
    pty_ = PseudoTerminal::open(80, 25);
    TerminalOptions options;
    options.in = pty_->in();
    options.out = pty_->out();
    options.type = type;
    options.locale = locale;
    options.catchSignals = false;
    return NcursesTerminal::open(options, error_);
  }

  std::unique_ptr<PseudoTerminal> pty_;
  std::string error_;
};

TEST_F(UnsuitableTerminalTest, TerminalThatCannotPlaceTheCursorIsRefusedUntouched) {
  EXPECT_EQ(open("dumb", "C.UTF-8"), nullptr);
  EXPECT_NE(error_.find("dumb cannot place the cursor"), std::string::npos) << error_;
  EXPECT_EQ(pty_->takeOutput(), "");
}

TEST_F(UnsuitableTerminalTest, TerminalWithoutColoursShowsSelectionsInReverseAndUnderline) {
  const std::unique_ptr<NcursesTerminal> terminal = open("vt100", "C.UTF-8");
  ASSERT_NE(terminal, nullptr) << error_;
  EXPECT_EQ(terminal->colourDepth(), ColourDepth::kMonochrome);
  pty_->takeOutput();
  toolkit::ScreenBuffer buffer(80, 25);
  buffer.at(10, 5) = {'1', 0x1F};
  buffer.at(11, 5) = {'2', 0x2F};
  terminal->present(buffer, {});
  const std::string out = pty_->takeOutput();
  // vt100 sets its attributes in one SGR: bold 1, underline 4, reverse 7.
  EXPECT_NE(out.find("\033[0;1m"), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("\033[0;1;4;7m"), std::string::npos) << testing::PrintToString(out);
}

TEST_F(UnsuitableTerminalTest, NonUtf8LocaleShowsChosenAsciiStandIns) {
  const std::unique_ptr<NcursesTerminal> terminal = open("xterm-256color", "C");
  ASSERT_NE(terminal, nullptr) << error_;
  EXPECT_TRUE(terminal->asciiOnly());
  pty_->takeOutput();
  toolkit::ScreenBuffer buffer(80, 25);
  const std::string radio = "(\x07) COM1 \x10Ok\x11 Caf\x82";
  for (size_t i = 0; i < radio.size(); ++i) {
    buffer.at(static_cast<int>(i), 3) = {static_cast<uint8_t>(radio[i]), 0x07};
  }
  terminal->present(buffer, {});
  EXPECT_NE(pty_->takeOutput().find("(*) COM1 >Ok< Cafe"), std::string::npos);
}

}  // namespace
}  // namespace platform
