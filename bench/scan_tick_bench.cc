// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real console on a pseudo-terminal, starts a scan of 30 entries at a dwell
// time of 1 s through the keyboard, and prints how the scan tick lands: the spread of
// the intervals between the frames on the serial line, their drift against the wall
// clock, and how often the console woke up and how much CPU it used while scanning.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "bench/console_on_pty.h"
#include "bench/timing.h"
#include "database/database_fixtures.h"

namespace {

using pr2250::bench::ms;

namespace b = pr2250::bench;
using b::Steady;

constexpr int kSteps = 30;
constexpr int kFrameSize = 8;
constexpr int32_t kFirstHertz = 2'000'000;
constexpr int32_t kHertzApart = 100'000;

// Keys as xterm sends them with the keypad in application mode.
constexpr const char* kAltS = "\x1bs";
constexpr const char* kDown = "\x1bOB";
constexpr const char* kEnter = "\r";
constexpr const char* kEsc = "\x1b";

void sendKeys(const b::PtyPair& terminal, const std::string& keys) {
  if (write(terminal.master(), keys.data(), keys.size()) < 0) std::perror("write");
}

// Reads the terminal until `text` has been drawn or `ms` passed.
bool waitForText(b::PtyPair& terminal, std::string& screen, const std::string& text, int ms) {
  const auto until = Steady::now() + std::chrono::milliseconds(ms);
  while (screen.find(text) == std::string::npos && Steady::now() < until) {
    terminal.drain(screen, 20);
  }
  return screen.find(text) != std::string::npos;
}

// A frame's arrival on the serial line: monotonic and wall-clock time.
struct Arrival {
  Steady::time_point steady;
  std::chrono::system_clock::time_point wall;
};

// Reads whole frames off the line until `count` arrived (keeping the terminal drained
// so the console never blocks on it) or `ms` passed.
std::vector<Arrival> readFrames(b::PtyPair& line, b::PtyPair& terminal, int count, int ms) {
  std::vector<Arrival> frames;
  size_t pending = 0;
  std::string ignored;
  const auto until = Steady::now() + std::chrono::milliseconds(ms);
  while (static_cast<int>(frames.size()) < count && Steady::now() < until) {
    pollfd p[2] = {{line.master(), POLLIN, 0}, {terminal.master(), POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) continue;
    if ((p[1].revents & POLLIN) != 0) terminal.drain(ignored, 0);
    if ((p[0].revents & POLLIN) == 0) continue;
    char buffer[256];
    const ssize_t n = read(line.master(), buffer, sizeof buffer);
    if (n <= 0) break;
    pending += static_cast<size_t>(n);
    while (pending >= kFrameSize) {
      frames.push_back({Steady::now(), std::chrono::system_clock::now()});
      pending -= kFrameSize;
    }
  }
  return frames;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::optional<std::string> found = b::consoleWithCatalogue(argv[0], "scan_tick_bench", dir);
  if (!found) return 1;
  const std::string& binary = *found;
  std::vector<pr2250::fixtures::Bytes> records;
  for (int i = 0; i < kSteps; ++i) {
    records.push_back(pr2250::fixtures::Record(kFirstHertz + i * kHertzApart, "AM"));
  }
  dir.write("LISTFREQ.HRD", pr2250::fixtures::Concat(records));
  dir.write("Plessey.SYS", b::presetsOnCom1());

  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  b::ConsoleProcess console(binary, dir.path(), terminal, {"--com1", serialLine.slavePath()});

  std::string screen;
  if (!waitForText(terminal, screen, "FREQUENCY DATABASE", 10'000)) {
    std::fprintf(stderr, "scan_tick_bench: the console drew no database dialog\n");
    return 1;
  }
  terminal.drain(screen, 500);
  screen.clear();
  sendKeys(terminal, kAltS);
  if (!waitForText(terminal, screen, "SCAN SELECTION", 5'000)) {
    std::fprintf(stderr, "scan_tick_bench: the scan selection did not open\n");
    return 1;
  }
  terminal.drain(screen, 200);
  sendKeys(terminal, kDown);  // AM, the second mode of the shipped catalogue
  terminal.drain(screen, 100);
  sendKeys(terminal, kEnter);
  terminal.drain(screen, 100);

  const long long switchesBefore =
      b::procStatusField(console.pid(), "voluntary_ctxt_switches").value_or(-1);
  const double cpuBefore = b::procRunMs(console.pid()).value_or(-1);
  const auto started = Steady::now();
  sendKeys(terminal, kAltS);
  const std::vector<Arrival> frames = readFrames(serialLine, terminal, kSteps, (kSteps + 5) * 1000);
  const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
  const long long switches =
      b::procStatusField(console.pid(), "voluntary_ctxt_switches").value_or(-1) - switchesBefore;
  const double cpuMs = b::procRunMs(console.pid()).value_or(-1) - cpuBefore;
  sendKeys(terminal, kEsc);

  if (static_cast<int>(frames.size()) < kSteps) {
    std::fprintf(stderr, "scan_tick_bench: only %zu of %d frames arrived\n", frames.size(), kSteps);
    return 1;
  }
  // The first step comes at once after the start; from the second on, the ticks land
  // just after each wall-clock second begins.
  std::vector<double> gaps;
  for (int i = 2; i < kSteps; ++i) gaps.push_back(ms(frames[i].steady - frames[i - 1].steady));
  const double mean =
      std::accumulate(gaps.begin(), gaps.end(), 0.0) / static_cast<double>(gaps.size());
  double variance = 0;
  for (double g : gaps) variance += (g - mean) * (g - mean);
  const double stddev = std::sqrt(variance / static_cast<double>(gaps.size()));
  const auto [minGap, maxGap] = std::minmax_element(gaps.begin(), gaps.end());
  const double span = ms(frames[kSteps - 1].steady - frames[1].steady);
  std::vector<double> offsets;  // ms after the start of the wall-clock second
  for (int i = 1; i < kSteps; ++i) {
    const auto sinceEpoch = frames[i].wall.time_since_epoch();
    offsets.push_back(
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() % 1'000'000) /
        1000.0);
  }
  const auto [minOffset, maxOffset] = std::minmax_element(offsets.begin(), offsets.end());

  std::printf("scan of %d entries at a dwell time of 1 s (80x25, TERM=xterm-256color)\n", kSteps);
  std::printf("  first step after the start key:  %.1f ms\n", ms(frames[0].steady - started));
  std::printf("  first dwell (step 1 to 2):        %.1f ms (ends as the next second begins)\n",
              ms(frames[1].steady - frames[0].steady));
  std::printf(
      "  interval between steps 2..%d:    mean %.2f ms, min %.2f, max %.2f, "
      "spread %.2f, stddev %.2f\n",
      kSteps, mean, *minGap, *maxGap, *maxGap - *minGap, stddev);
  std::printf("  drift over %d intervals:         %+.2f ms (%.2f ms against %d s)\n", kSteps - 2,
              span - (kSteps - 2) * 1000.0, span, kSteps - 2);
  std::printf("  step after the wall-clock second: min %.2f ms, max %.2f ms\n", *minOffset,
              *maxOffset);
  std::printf("  wake-ups (voluntary cs):          %lld (%.2f per second)\n", switches,
              static_cast<double>(switches) / seconds);
  std::printf("  CPU time (schedstat):             %.2f ms (%.3f %%)\n", cpuMs,
              100.0 * cpuMs / (seconds * 1000.0));

  terminal.drain(screen, 200);
  const std::optional<int> status = console.terminate(terminal);
  if (!status || *status != 0) {
    std::printf("  SIGTERM: did not exit normally\n");
    return 1;
  }
  return 0;
}
