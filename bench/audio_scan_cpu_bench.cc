// SPDX-License-Identifier: GPL-3.0-or-later
// The console's CPU and wake-ups while it scans and captures 48 kHz audio for the scan's
// squelch, against the same scan without audio: the real binary on pseudo-terminals,
// capturing through ALSA's `file` plugin from a file of noise (a plugin with no clock,
// read at real time by the console's own pacing, as a sound card's periods would be).
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/console_on_pty.h"
#include "database/database_fixtures.h"
#include "scan/synthetic_audio.h"

namespace {

namespace b = pr2250::bench;
using b::Steady;

constexpr int kMeasureSeconds = 10;
constexpr int kRate = 48000;

struct Figures {
  double cpuPercent = 0;
  double wakeUpsPerSecond = 0;
  int frames = 0;
};

// Runs a scan (AM marked, dwell 1 s) for kMeasureSeconds and measures it.
std::optional<Figures> scan(const std::string& binary, platform::TempDir& dir,
                            const std::vector<std::string>& extra) {
  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  // Each run as the first: the marks the run before kept are not marked again.
  std::vector<std::string> args = {"--com1", serialLine.slavePath(), "--no-restore"};
  args.insert(args.end(), extra.begin(), extra.end());
  b::ConsoleProcess console(binary, dir.path(), terminal, args);
  std::string screen;
  if (!b::startAmScan(terminal, screen)) return std::nullopt;
  std::string line;
  serialLine.drain(line, 0);
  const double cpuBefore = b::procCpuMs(console.pid()).value_or(-1);
  const auto wakeBefore = b::procStatusField(console.pid(), "voluntary_ctxt_switches").value_or(-1);
  const auto start = Steady::now();
  while (Steady::now() < start + std::chrono::seconds(kMeasureSeconds)) {
    b::readScreenFor(terminal, screen, 20);
    serialLine.drain(line, 0);
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  Figures f;
  f.cpuPercent = (b::procCpuMs(console.pid()).value_or(-1) - cpuBefore) / (seconds * 10);
  f.wakeUpsPerSecond =
      static_cast<double>(
          b::procStatusField(console.pid(), "voluntary_ctxt_switches").value_or(-1) - wakeBefore) /
      seconds;
  f.frames = static_cast<int>(line.size() / 8);
  console.terminate(terminal);
  return f;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::optional<std::string> found =
      b::consoleWithCatalogue(argv[0], "audio_scan_cpu_bench", dir);
  if (!found) return 1;
  std::vector<pr2250::fixtures::Bytes> records;
  for (int32_t hz : {3'000'000, 5'000'000, 6'000'000})
    records.push_back(pr2250::fixtures::Record(hz, "AM"));
  const pr2250::fixtures::Bytes database = pr2250::fixtures::Concat(records);
  dir.write("LISTFREQ.HRD", {database.begin(), database.end()});
  dir.write("Plessey.SYS", b::presetsOnCom1());
  // A minute of noise: more than the run reads.
  pr2250::SyntheticAudio audio(kRate, -40);
  b::captureFromFile(dir, "noise.raw", audio.noise(60'000));

  const std::optional<Figures> plain = scan(*found, dir, {});
  const std::optional<Figures> listening = scan(*found, dir, {"--audio=receiver"});
  if (!plain || !listening) {
    std::fprintf(stderr, "audio_scan_cpu_bench: the console drew no screen\n");
    return 1;
  }
  std::printf("console scanning for %d s, dwell 1 s, 3 entries\n", kMeasureSeconds);
  std::printf("                               without audio   with --audio (48 kHz mono)\n");
  std::printf("  CPU (utime+stime, %% of a core) %10.2f %%   %10.2f %%   (goal <= 2 %%)\n",
              plain->cpuPercent, listening->cpuPercent);
  std::printf("  wake-ups per second             %10.1f     %10.1f     (added %.1f)\n",
              plain->wakeUpsPerSecond, listening->wakeUpsPerSecond,
              listening->wakeUpsPerSecond - plain->wakeUpsPerSecond);
  std::printf("  frames sent                     %10d     %10d\n", plain->frames,
              listening->frames);
  return 0;
}
