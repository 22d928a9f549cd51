// Bytes and time the real terminal spends on output: a full 80x25 first screen
// with two overlapping windows, then the same screen with one clock second
// changed, run through ncurses on a pseudo-terminal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/pseudo_terminal.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/screen.h"
#include "platform/toolkit/static_text.h"

namespace {

using platform::NcursesTerminal;
using platform::PseudoTerminal;
using toolkit::ScreenBuffer;

constexpr int kWidth = 80;
constexpr int kHeight = 25;
constexpr int kClockX = 72;  // "12:34:56" on the menu bar's row

// The first screen as the toolkit composes it: the menu bar, the desktop with two
// overlapping windows full of text, and the status line.
ScreenBuffer firstScreen() {
  toolkit::HeadlessEnvironment env(kWidth, kHeight);
  std::vector<toolkit::MenuItem> menu;
  menu.push_back({"~P~resets   ~Receiver address, offsets, serial port~", 3000, 0, 0, {}});
  toolkit::Application app({env.screen, env.input, env.clock}, [&](const toolkit::Rect& r) {
    return std::make_unique<toolkit::MenuBar>(r, menu);
  });
  auto* back = app.desktop()->insert(
      std::make_unique<toolkit::Window>(toolkit::Rect{1, 1, 45, 20}, "FREQUENCY DATABASE"));
  for (int i = 0; i < 15; ++i) {
    const std::string line = " 12.345." + std::to_string(100 + i * 37) + "  USB  Coast station";
    back->insert(std::make_unique<toolkit::StaticText>(toolkit::Rect{2, 2 + i, 42, 3 + i}, line));
  }
  auto* front = app.desktop()->insert(std::make_unique<toolkit::Dialog>(
      toolkit::Rect{34, 4, 76, 19}, "PLESSEY PR 2250 REMOTE CONTROL"));
  front->insert(std::make_unique<toolkit::StaticText>(toolkit::Rect{3, 2, 38, 3},
                                                      "Frequency   14.235.670 Hz"));
  front->insert(std::make_unique<toolkit::RadioButtons>(
      toolkit::Rect{3, 4, 38, 7},
      std::vector<std::string>{"USB", "LSB", "AM", "ISB", "CW", "FSK"}));
  front->insert(std::make_unique<toolkit::Button>(toolkit::Rect{5, 11, 17, 13}, "~S~end",
                                                  toolkit::cmOK, toolkit::bfDefault));
  front->insert(std::make_unique<toolkit::Button>(toolkit::Rect{20, 11, 32, 13}, "~C~ancel",
                                                  toolkit::cmCancel, toolkit::bfNormal));
  app.flushScreen();
  ScreenBuffer b = app.screenBuffer();
  const std::string clock = "12:34:56";
  for (size_t i = 0; i < clock.size(); ++i) {
    b.at(kClockX + static_cast<int>(i), 0) = {static_cast<uint8_t>(clock[i]), 0x70};
  }
  return b;
}

struct Session {
  std::unique_ptr<PseudoTerminal> pty;
  std::unique_ptr<NcursesTerminal> terminal;
};

Session openSession(const char* type) {
  Session s;
  s.pty = PseudoTerminal::open(kWidth, kHeight);
  if (!s.pty) return s;
  platform::TerminalOptions options;
  options.in = s.pty->in();
  options.out = s.pty->out();
  options.type = type;
  options.locale = "C.UTF-8";
  options.catchSignals = false;
  std::string error;
  s.terminal = NcursesTerminal::open(options, error);
  if (!s.terminal) std::fprintf(stderr, "%s: %s\n", type, error.c_str());
  s.pty->takeOutput();
  return s;
}

void printByteCounts(const char* type) {
  Session s = openSession(type);
  if (!s.terminal) return;
  ScreenBuffer screen = firstScreen();
  s.terminal->present(screen, {});
  const size_t first = s.pty->takeOutput().size();
  screen.at(kClockX + 7, 0).ch = '7';
  s.terminal->present(screen, {});
  const size_t second = s.pty->takeOutput().size();
  s.terminal->present(screen, {});
  const size_t same = s.pty->takeOutput().size();
  std::printf(
      "%-15s first screen 80x25: %6zu bytes; one clock second changed: %3zu bytes; "
      "unchanged: %zu bytes\n",
      type, first, second, same);
}

// One changed cell per frame, as the ticking clock gives it.
void BM_PresentOneChangedCell(benchmark::State& state, const char* type) {
  Session s = openSession(type);
  if (!s.terminal) {
    state.SkipWithError("no terminal");
    return;
  }
  ScreenBuffer screen = firstScreen();
  s.terminal->present(screen, {});
  s.pty->takeOutput();
  size_t bytes = 0;
  uint8_t digit = 0;
  for (auto _ : state) {
    screen.at(kClockX + 7, 0).ch = static_cast<uint8_t>('0' + digit++ % 10);
    s.terminal->present(screen, {});
    state.PauseTiming();
    bytes += s.pty->takeOutput().size();
    state.ResumeTiming();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_PresentFullRepaint(benchmark::State& state, const char* type) {
  Session s = openSession(type);
  if (!s.terminal) {
    state.SkipWithError("no terminal");
    return;
  }
  const ScreenBuffer screen = firstScreen();
  for (auto _ : state) {
    s.terminal->invalidate();
    s.terminal->present(screen, {});
    state.PauseTiming();
    s.pty->takeOutput();
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(BM_PresentOneChangedCell, xterm, "xterm-256color");
BENCHMARK_CAPTURE(BM_PresentOneChangedCell, tmux, "tmux-256color");
BENCHMARK_CAPTURE(BM_PresentFullRepaint, xterm, "xterm-256color");

}  // namespace

int main(int argc, char** argv) {
  printByteCounts("xterm-256color");
  printByteCounts("tmux-256color");
  printByteCounts("xterm");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
