// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes and time the real terminal spends on output: a full first screen with two
// overlapping windows, on 80x25 and on 200x60, then the same screen with one clock
// second changed, run through ncurses on a pseudo-terminal.
#include <benchmark/benchmark.h>

#include <chrono>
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

// The clock's "12:34:56" on the menu bar's row, eight cells from the right.
int clockX(int width) { return width - 8; }

// The first screen as the toolkit composes it: the menu bar, the desktop with two
// overlapping windows full of text, and the status line. The windows grow with the
// screen as the console's do: a line of text for each row more.
ScreenBuffer firstScreen(int width, int height) {
  toolkit::HeadlessEnvironment env(width, height);
  std::vector<toolkit::MenuItem> menu;
  menu.push_back({"~P~resets   ~Receiver address, offsets, serial port~", 3000, 0, 0, {}});
  toolkit::Application app({env.screen, env.input, env.clock}, [&](const toolkit::Rect& r) {
    return std::make_unique<toolkit::MenuBar>(r, menu);
  });
  const int backWidth = width - 36;
  auto* back = app.desktop()->insert(std::make_unique<toolkit::Window>(
      toolkit::Rect{1, 1, width - 35, height - 5}, "FREQUENCY DATABASE"));
  for (int i = 0; i < height - 10; ++i) {
    const std::string line = " 12.345." + std::to_string(100 + i * 37) + "  USB  Coast station";
    back->insert(
        std::make_unique<toolkit::StaticText>(toolkit::Rect{2, 2 + i, backWidth - 2, 3 + i}, line));
  }
  auto* front = app.desktop()->insert(std::make_unique<toolkit::Dialog>(
      toolkit::Rect{width - 46, 4, width - 4, 19}, "PLESSEY PR 2250 REMOTE CONTROL"));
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
    b.at(clockX(width) + static_cast<int>(i), 0) = {static_cast<uint8_t>(clock[i]), 0x70};
  }
  return b;
}

struct Session {
  std::unique_ptr<PseudoTerminal> pty;
  std::unique_ptr<NcursesTerminal> terminal;
  size_t startBytes = 0;  // what opening the terminal sent
};

Session openSession(const char* type, int width = 80, int height = 25) {
  Session s;
  s.pty = PseudoTerminal::open(width, height);
  if (!s.pty) return s;
  platform::TerminalOptions options;
  options.in = s.pty->in();
  options.out = s.pty->out();
  options.type = type;
  options.locale = "C.UTF-8";
  options.catchSignals = false;
  std::string error;
  // The start-up screen may be more than the pseudo-terminal's buffer holds: read it
  // while it is written.
  const size_t startBytes =
      s.pty->takeOutputOf([&] { s.terminal = NcursesTerminal::open(options, error); }).size();
  if (!s.terminal) std::fprintf(stderr, "%s: %s\n", type, error.c_str());
  s.startBytes = startBytes;
  return s;
}

void printByteCounts(const char* type, int width = 80, int height = 25) {
  Session s = openSession(type, width, height);
  if (!s.terminal) return;
  ScreenBuffer screen = firstScreen(width, height);
  // A screen may be more than the pseudo-terminal's buffer holds: read while writing.
  const auto bytesOf = [&] {
    return s.pty->takeOutputOf([&] { s.terminal->present(screen, {}); }).size();
  };
  const size_t first = bytesOf();
  screen.at(clockX(width) + 7, 0).ch = '7';
  const size_t second = bytesOf();
  const size_t same = bytesOf();
  s.terminal->invalidate();
  const size_t redraw = bytesOf();
  std::printf(
      "%-15s start-up %dx%d: %6zu bytes; first screen: %6zu bytes; full redraw: %6zu bytes; one "
      "clock second changed: %3zu bytes; unchanged: %zu bytes\n",
      type, width, height, s.startBytes, first, redraw, second, same);
}

// One changed cell per frame, as the ticking clock gives it.
void BM_PresentOneChangedCell(benchmark::State& state, const char* type) {
  Session s = openSession(type);
  if (!s.terminal) {
    state.SkipWithError("no terminal");
    return;
  }
  ScreenBuffer screen = firstScreen(80, 25);
  s.terminal->present(screen, {});
  s.pty->takeOutput();
  size_t bytes = 0;
  uint8_t digit = 0;
  for (auto _ : state) {
    screen.at(clockX(80) + 7, 0).ch = static_cast<uint8_t>('0' + digit++ % 10);
    s.terminal->present(screen, {});
    state.PauseTiming();
    bytes += s.pty->takeOutput().size();
    state.ResumeTiming();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// A full redraw, as after a resize or Ctrl+L, on a screen of state.range(0) x range(1),
// timed from the start of present() to its end, with the terminal reading all the while.
void BM_PresentFullRepaint(benchmark::State& state, const char* type) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  Session s = openSession(type, width, height);
  if (!s.terminal) {
    state.SkipWithError("no terminal");
    return;
  }
  const ScreenBuffer screen = firstScreen(width, height);
  size_t bytes = 0;
  for (auto _ : state) {
    s.terminal->invalidate();
    std::chrono::steady_clock::duration took{};
    bytes += s.pty
                 ->takeOutputOf([&] {
                   const auto start = std::chrono::steady_clock::now();
                   s.terminal->present(screen, {});
                   took = std::chrono::steady_clock::now() - start;
                 })
                 .size();
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_PresentOneChangedCell, xterm, "xterm-256color");
BENCHMARK_CAPTURE(BM_PresentOneChangedCell, tmux, "tmux-256color");
BENCHMARK_CAPTURE(BM_PresentFullRepaint, xterm, "xterm-256color")
    ->Args({80, 25})
    ->Args({200, 60})
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_PresentFullRepaint, tmux, "tmux-256color")
    ->Args({80, 25})
    ->Args({200, 60})
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  printByteCounts("xterm-256color");
  printByteCounts("tmux-256color");
  printByteCounts("xterm");
  printByteCounts("xterm-256color", 200, 60);
  printByteCounts("tmux-256color", 200, 60);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
