// Bytes and time the real terminal spends on output: a full 80x25 first screen
// with two overlapping windows, then the same screen with one clock second
// changed, run through ncurses on a pseudo-terminal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/pseudo_terminal.h"
#include "platform/toolkit/screen.h"

namespace {

using platform::NcursesTerminal;
using platform::PseudoTerminal;
using toolkit::ScreenBuffer;

constexpr int kWidth = 80;
constexpr int kHeight = 25;
constexpr int kClockX = 72;  // "12:34:56" on the menu bar's row

void text(ScreenBuffer& b, int x, int y, const std::string& s, uint8_t attr) {
  for (char c : s) {
    if (b.inside(x, y)) b.at(x, y) = {static_cast<uint8_t>(c), attr};
    ++x;
  }
}

// A framed window with a centred title, a filled interior and a shadow (two
// columns right, one row below) that darkens what lies under it.
void window(ScreenBuffer& b, int left, int top, int width, int height, const std::string& title,
            uint8_t frame, uint8_t interior, bool doubleLine) {
  const uint8_t h = doubleLine ? 0xCD : 0xC4;
  const uint8_t v = doubleLine ? 0xBA : 0xB3;
  const uint8_t corners[4] = {static_cast<uint8_t>(doubleLine ? 0xC9 : 0xDA),
                              static_cast<uint8_t>(doubleLine ? 0xBB : 0xBF),
                              static_cast<uint8_t>(doubleLine ? 0xC8 : 0xC0),
                              static_cast<uint8_t>(doubleLine ? 0xBC : 0xD9)};
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      uint8_t ch = ' ';
      uint8_t attr = interior;
      const bool edgeX = x == left || x == right;
      const bool edgeY = y == top || y == bottom;
      if (edgeX && edgeY) {
        ch = corners[(y == bottom ? 2 : 0) + (x == right ? 1 : 0)];
      } else if (edgeY) {
        ch = h;
      } else if (edgeX) {
        ch = v;
      }
      if (edgeX || edgeY) attr = frame;
      b.at(x, y) = {ch, attr};
    }
  }
  text(b, left + (width - static_cast<int>(title.size())) / 2 - 1, top, " " + title + " ", frame);
  text(b, left + 3, top, "[\xFE]", frame);
  for (int y = top + 1; y <= bottom + 1; ++y) {
    for (int x = left + 2; x <= right + 2; ++x) {
      const bool under = y == bottom + 1 || x > right;
      if (under && b.inside(x, y)) b.at(x, y).attr = 0x08;
    }
  }
}

ScreenBuffer firstScreen() {
  ScreenBuffer b(kWidth, kHeight);
  for (int y = 1; y < kHeight - 1; ++y) {
    for (int x = 0; x < kWidth; ++x) b.at(x, y) = {0xB1, 0x71};
  }
  text(b, 0, 0, std::string(kWidth, ' '), 0x70);
  text(b, 2, 0, "Presets", 0x70);
  text(b, kClockX, 0, "12:34:56", 0x70);
  text(b, 0, kHeight - 1, std::string(kWidth, ' '), 0x70);
  text(b, 1, kHeight - 1, "Alt-X Exit", 0x70);
  text(b, 60, kHeight - 1, "Memory 524288", 0x70);
  window(b, 1, 2, 44, 19, "Frequency database", 0x1F, 0x1E, true);
  for (int i = 0; i < 15; ++i) {
    text(b, 3, 4 + i, " 12.345." + std::to_string(100 + i * 37) + "0  USB  8.0  Coast station",
         0x1E);
  }
  window(b, 34, 5, 42, 15, "Receiver control", 0x7F, 0x70, true);
  text(b, 37, 7, "Frequency   14.235.670 Hz", 0x70);
  text(b, 37, 9, "Mode  ( ) USB  (\x07) LSB  ( ) AM", 0x70);
  text(b, 37, 11, "Filter [X] 0.1  [ ] 0.3  [ ] 1.2", 0x70);
  text(b, 40, 16, "  Send  ", 0x2F);
  text(b, 52, 16, " Cancel ", 0x20);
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
