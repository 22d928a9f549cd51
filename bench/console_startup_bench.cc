// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real console on a pseudo-terminal over a full-size database (32,767
// records) and prints the time from exec to its first drawn screen and its peak
// memory, once with FREQLIST.NDX present (loaded) and once without (rebuilt).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/big_database.h"
#include "bench/console_on_pty.h"
#include "database/keyed_collection.h"
#include "platform/system/data_dir.h"

namespace {

namespace b = pr2250::bench;
using b::Steady;

constexpr int kRecords = 32767;
// An odd count, so the median is a time that really occurred: of five sorted values median() takes
// v[5 / 2], the third.
constexpr int kRuns = 5;
constexpr int kScreenDeadlineMs = 30'000;

// True when `text` holds a time of day "HH:MM:SS" as the clock draws it.
bool holdsClockText(const std::string& text) {
  // The bound is a sum because size() is unsigned: size() - 8 would wrap for a text shorter than
  // eight characters, while here the loop just does not run.
  for (size_t i = 0; i + 8 <= text.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < 8 && match; ++k) {
      const char c = text[i + k];
      // Only the shape is tested, so "99:99:99" matches too. The cast is needed because isdigit is
      // undefined for the negative values that bytes above 127 take where char is signed.
      match = (k == 2 || k == 5) ? c == ':' : std::isdigit(static_cast<unsigned char>(c)) != 0;
    }
    if (match) return true;
  }
  return false;
}

// A figure left at -1 was never obtained; a negative clockMs also keeps startOnce() reading.
struct Run {
  double firstScreenMs = -1;  // the clock text or the status line's "Exit", whichever came first
  double clockMs = -1;
  long long peakKb = -1;
  int exitStatus = -1;
  bool panelShown = false;  // started for real, not stopped at the vital-file box
};

Run startOnce(const std::string& binary, bool withIndex) {
  // Declared first and so destroyed last: the console goes before the pseudo-terminals and the
  // folder it works in.
  platform::TempDir dir;
  platform::RealDataDir data(dir.path());
  b::WriteBigDatabase(data, kRecords, withIndex, true);
  dir.write("Plessey.SYS", b::presetsOnCom1());

  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  Run run;
  b::ConsoleProcess console(binary, dir.path(), terminal, {"--com1", serialLine.slavePath()});
  std::string screen;
  const auto deadline = console.started() + std::chrono::milliseconds(kScreenDeadlineMs);
  while (run.clockMs < 0 && Steady::now() < deadline) {
    pollfd p{terminal.master(), POLLIN, 0};
    // The 50 ms limit lets the loop check its deadline even while the console writes nothing.
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal.master(), buffer, sizeof buffer);
    if (n <= 0) break;
    // The output is kept whole because a clock can be split between two reads, "12:3" and then
    // "4:56".
    screen.append(buffer, static_cast<size_t>(n));
    // Taken before the search below, so that scanning for this read's text does not add to its
    // time.
    const double ms =
        std::chrono::duration<double, std::milli>(Steady::now() - console.started()).count();
    const bool clock = holdsClockText(screen);
    if (run.firstScreenMs < 0 && (clock || screen.find("Exit") != std::string::npos)) {
      run.firstScreenMs = ms;
    }
    if (clock) run.clockMs = ms;
  }
  std::string rest;
  terminal.drain(rest, 200);
  // The two parts are joined first, so that a title that began before the clock was seen and ended
  // after it is still found.
  run.panelShown = (screen + rest).find("REMOTE CONTROL") != std::string::npos;
  // This has to come before terminate(), since the process's status in /proc goes away with the
  // process.
  run.peakKb = b::procStatusField(console.pid(), "VmHWM").value_or(-1);
  run.exitStatus = console.terminate(terminal).value_or(-1);
  return run;
}

// Takes a copy, so that sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values: 3 for {1, 2, 3, 4}.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// `runs` must not be empty, because the results of max_element are dereferenced.
void report(const char* title, const std::vector<Run>& runs) {
  std::vector<double> first, clock, peak;
  bool allExited = true;
  bool allShown = true;
  for (const Run& r : runs) {
    first.push_back(r.firstScreenMs);
    clock.push_back(r.clockMs);
    peak.push_back(static_cast<double>(r.peakKb));
    allExited = allExited && r.exitStatus == 0;
    allShown = allShown && r.panelShown;
  }
  std::printf("%s (%d runs)\n", title, static_cast<int>(runs.size()));
  std::printf("  exec to first drawn screen: median %.1f ms, worst %.1f ms\n", median(first),
              *std::max_element(first.begin(), first.end()));
  std::printf("  exec to the clock drawn:    median %.1f ms, worst %.1f ms\n", median(clock),
              *std::max_element(clock.begin(), clock.end()));
  std::printf("  peak memory (VmHWM):        median %.0f kB, worst %.0f kB\n", median(peak),
              *std::max_element(peak.begin(), peak.end()));
  std::printf("  control panel drawn:        %s\n", allShown ? "all runs" : "NOT in every run");
  std::printf("  SIGTERM exit status 0:      %s\n", allExited ? "all runs" : "NOT in every run");
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const std::string binary = b::consoleBinary(argv[0]);
  if (!std::filesystem::exists(binary)) {
    std::fprintf(stderr, "console_startup_bench: no console at %s\n", binary.c_str());
    return 1;
  }
  pr2250::RegisterCollectionTypes();
  std::printf("console start-up over LISTFREQ.HRD of %d records (80x25, TERM=xterm-256color)\n",
              kRecords);
  for (const bool withIndex : {true, false}) {
    std::vector<Run> runs;
    // Each run builds its own folder, so an index left by one run cannot turn up in a run meant to
    // start without it.
    for (int i = 0; i < kRuns; ++i) runs.push_back(startOnce(binary, withIndex));
    report(withIndex ? "FREQLIST.NDX present (16,380 entries loaded)"
                     : "FREQLIST.NDX absent (index rebuilt)",
           runs);
  }
  return 0;
}
