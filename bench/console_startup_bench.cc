// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real console on a pseudo-terminal over a full-size database (32,767
// records) and prints the time from exec to its first full screen (the status line, drawn
// last, on the terminal), its time on the CPU by then and its peak memory, with
// FREQLIST.NDX present (loaded) and without (rebuilt); beside it, in the same rounds, the
// floor: ncurses_screen_floor, a minimal C program drawing a full screen with ncursesw.
// Rounds of the three alternate; the figures are medians, the ratios those of each round.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
constexpr int kRounds = 11;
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

struct Run {
  double fullScreenMs = -1;  // the status line's "Exit", on the bottom row, drawn
  double cpuMs = -1;         // on the CPU from exec to then
  double clockMs = -1;
  long long peakKb = -1;
  int exitStatus = -1;
  bool panelShown = false;  // the console started for real, not stopped at the vital-file box
};

// Runs `binary` on an 80x25 pseudo-terminal in a fresh folder (the console with its
// database; the floor with nothing) until its full screen and clock are drawn, then ends it.
Run startOnce(const std::string& binary, bool console, bool withIndex) {
  platform::TempDir dir;
  std::vector<std::string> args;
  b::PtyPair serialLine(80, 25);
  if (console) {
    platform::RealDataDir data(dir.path());
    b::WriteBigDatabase(data, kRecords, withIndex, true);
    dir.write("Plessey.SYS", b::presetsOnCom1());
    args = {"--com1", serialLine.slavePath()};
  }
  b::PtyPair terminal(80, 25);
  Run run;
  b::ConsoleProcess process(binary, dir.path(), terminal, args);
  std::string screen;
  const auto deadline = process.started() + std::chrono::milliseconds(kScreenDeadlineMs);
  while ((run.clockMs < 0 || run.fullScreenMs < 0) && Steady::now() < deadline) {
    pollfd p{terminal.master(), POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal.master(), buffer, sizeof buffer);
    if (n <= 0) break;
    screen.append(buffer, static_cast<size_t>(n));
    const double ms =
        std::chrono::duration<double, std::milli>(Steady::now() - process.started()).count();
    if (run.fullScreenMs < 0 && screen.find("Exit") != std::string::npos) {
      run.fullScreenMs = ms;
      run.cpuMs = b::procRunMs(process.pid()).value_or(-1);
    }
    if (run.clockMs < 0 && holdsClockText(screen)) run.clockMs = ms;
  }
  std::string rest;
  terminal.drain(rest, 200);
  run.panelShown = !console || (screen + rest).find("REMOTE CONTROL") != std::string::npos;
  run.peakKb = b::procStatusField(process.pid(), "VmHWM").value_or(-1);
  run.exitStatus = process.terminate(terminal).value_or(-1);
  return run;
}

// Takes a copy, so that sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values: 3 for {1, 2, 3, 4}.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

double worst(const std::vector<double>& v) {
  return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
}

struct Side {
  const char* title;
  bool console;
  bool withIndex;
  std::vector<Run> runs;

  std::vector<double> figure(double Run::*field) const {
    std::vector<double> values;
    for (const Run& r : runs) values.push_back(r.*field);
    return values;
  }
};

// Each round's figure of `side` over the floor's in the same round.
std::vector<double> ratios(const Side& side, const Side& floor, double Run::*field) {
  std::vector<double> r;
  for (size_t i = 0; i < side.runs.size() && i < floor.runs.size(); ++i) {
    r.push_back(side.runs[i].*field / (floor.runs[i].*field));
  }
  return r;
}

void report(const Side& side, const Side* floor) {
  bool allExited = true;
  bool allShown = true;
  std::vector<double> peak;
  for (const Run& r : side.runs) {
    allExited = allExited && r.exitStatus == 0;
    allShown = allShown && r.panelShown;
    peak.push_back(static_cast<double>(r.peakKb));
  }
  const auto full = side.figure(&Run::fullScreenMs);
  const auto cpu = side.figure(&Run::cpuMs);
  const auto clock = side.figure(&Run::clockMs);
  std::printf("%s (%d runs)\n", side.title, static_cast<int>(side.runs.size()));
  std::printf("  exec to the full screen:   median %.2f ms, worst %.2f ms", median(full),
              worst(full));
  if (floor != nullptr) {
    const auto r = ratios(side, *floor, &Run::fullScreenMs);
    std::printf("; %.2fx the floor (rounds %.2f-%.2fx)", median(r),
                *std::min_element(r.begin(), r.end()), worst(r));
  }
  std::printf("\n  on the CPU by then:        median %.2f ms, worst %.2f ms", median(cpu),
              worst(cpu));
  if (floor != nullptr) {
    const auto r = ratios(side, *floor, &Run::cpuMs);
    std::printf("; %.2fx the floor", median(r));
  }
  std::printf("\n  exec to the clock drawn:   median %.2f ms, worst %.2f ms\n", median(clock),
              worst(clock));
  std::printf("  peak memory (VmHWM):       median %.0f kB, worst %.0f kB\n", median(peak),
              worst(peak));
  if (side.console) {
    std::printf("  control panel drawn:       %s\n", allShown ? "all runs" : "NOT in every run");
  }
  std::printf("  SIGTERM exit status 0:     %s\n", allExited ? "all runs" : "NOT in every run");
}

// The floor program, beside this benchmark: $PR2250RC_SCREEN_FLOOR or ./ncurses_screen_floor.
std::string floorBinary() {
  if (const char* path = std::getenv("PR2250RC_SCREEN_FLOOR"); path != nullptr && *path != '\0') {
    return path;
  }
  std::error_code ignored;
  return (std::filesystem::canonical("/proc/self/exe", ignored).parent_path() /
          "ncurses_screen_floor")
      .string();
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const std::string binary = b::consoleBinary(argv[0]);
  const std::string floorProgram = floorBinary();
  for (const std::string& program : {binary, floorProgram}) {
    if (!std::filesystem::exists(program)) {
      std::fprintf(stderr, "console_startup_bench: no %s\n", program.c_str());
      return 1;
    }
  }
  std::printf(
      "start-up to the first full screen, 80x25, TERM=xterm-256color; the console over "
      "LISTFREQ.HRD of %d records\n",
      kRecords);
  Side floor{"floor: a minimal C ncurses program drawing a full screen", false, false, {}};
  Side loaded{"console, FREQLIST.NDX present (16,380 entries loaded)", true, true, {}};
  Side rebuilt{"console, FREQLIST.NDX absent (index rebuilt)", true, false, {}};
  for (int round = 0; round < kRounds; ++round) {
    for (Side* side : {&floor, &loaded, &rebuilt}) {
      side->runs.push_back(
          startOnce(side->console ? binary : floorProgram, side->console, side->withIndex));
    }
  }
  report(floor, nullptr);
  report(loaded, &floor);
  report(rebuilt, &floor);
  const auto loadedOverRebuilt = [&](double Run::*field) {
    std::vector<double> r;
    for (size_t i = 0; i < loaded.runs.size(); ++i) {
      r.push_back(loaded.runs[i].*field / (rebuilt.runs[i].*field));
    }
    return median(r);
  };
  std::printf("loaded over rebuilt: %.2fx to the full screen, %.2fx on the CPU\n",
              loadedOverRebuilt(&Run::fullScreenMs), loadedOverRebuilt(&Run::cpuMs));
  return 0;
}
