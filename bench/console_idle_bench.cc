// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real console idle for 10 seconds on a pseudo-terminal and prints what the
// idle loop costs: its CPU time, how often it woke up, and the bytes it wrote to the
// terminal per second while only the clock changed. Then ends it with SIGTERM. Last,
// one quiet second of the application's idle calls in this process, with the clock
// standing still: how many of them updated the screen (none should).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/preset_record.h"
#include "app/remote_app.h"
#include "bench/console_on_pty.h"
#include "link/frame_builder.h"
#include "link/serial_link.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/system/memory_data_dir.h"
#include "platform/toolkit/headless.h"

namespace {

namespace b = pr2250::bench;
using b::Steady;

constexpr int kSettleMs = 2000;
constexpr int kIdleSeconds = 10;

struct Sample {
  double cpuMs = 0;
  double runMs = 0;
  long long voluntary = 0;
  long long involuntary = 0;
};

Sample sample(pid_t pid) {
  Sample s;
  s.cpuMs = b::procCpuMs(pid).value_or(-1);
  s.runMs = b::procRunMs(pid).value_or(-1);
  s.voluntary = b::procStatusField(pid, "voluntary_ctxt_switches").value_or(-1);
  s.involuntary = b::procStatusField(pid, "nonvoluntary_ctxt_switches").value_or(-1);
  return s;
}

// Reads the terminal for `ms` milliseconds without waiting for quiet.
size_t readFor(b::PtyPair& terminal, std::string& out, int ms) {
  size_t total = 0;
  const auto until = Steady::now() + std::chrono::milliseconds(ms);
  while (Steady::now() < until) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now()).count();
    pollfd p{terminal.master(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal.master(), buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
  }
  return total;
}

struct QuietSecond {
  long idleCalls = 0;
  int screenUpdates = 0;
};

// The console's application on the headless screen over data files in memory, its
// clock standing still and the heap figure the process's own: nothing changes, so after
// the first screen no idle call may update it.
QuietSecond quietSecondInProcess(const std::string& catalogueFile) {
  std::ifstream in(catalogueFile, std::ios::binary);
  platform::MemoryDataDir dir;
  dir.put("TRANSMIS.MOD", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  dir.put("LISTFREQ.HRD", {});
  const auto presets = pr2250::PresetRecord{}.encode();
  dir.put("Plessey.SYS", {presets.begin(), presets.end()});
  toolkit::HeadlessEnvironment env;
  platform::FakeSerialDevice device;
  pr2250::SerialLink link{env.clock, device, {"/dev/com1", "/dev/com2", "/dev/com3", "/dev/com4"}};
  pr2250::RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
  app.processPendingInput();  // the first screen
  app.processPendingInput();
  QuietSecond result;
  const int before = env.screen.presentCount();
  const auto until = Steady::now() + std::chrono::seconds(1);
  while (Steady::now() < until) {
    app.processPendingInput();
    ++result.idleCalls;
  }
  result.screenUpdates = env.screen.presentCount() - before;
  return result;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::optional<std::string> found =
      b::consoleWithCatalogue(argv[0], "console_idle_bench", dir);
  if (!found) return 1;
  const std::string& binary = *found;
  dir.write("LISTFREQ.HRD", {});
  dir.write("Plessey.SYS", b::presetsOnCom1());

  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  b::ConsoleProcess console(binary, dir.path(), terminal, {"--com1", serialLine.slavePath()});

  std::string screen;
  const auto deadline = Steady::now() + std::chrono::seconds(10);
  while (screen.find("Exit") == std::string::npos && Steady::now() < deadline) {
    readFor(terminal, screen, 50);
  }
  if (screen.find("Exit") == std::string::npos) {
    std::fprintf(stderr, "console_idle_bench: the console drew no screen\n");
    return 1;
  }
  readFor(terminal, screen, kSettleMs);

  const Sample before = sample(console.pid());
  std::string idleOutput;
  const auto idleStart = Steady::now();
  const size_t idleBytes = readFor(terminal, idleOutput, kIdleSeconds * 1000);
  const double seconds = std::chrono::duration<double>(Steady::now() - idleStart).count();
  const Sample after = sample(console.pid());

  const double cpuMs = after.cpuMs - before.cpuMs;
  const double runMs = after.runMs - before.runMs;
  const long long wakeUps = after.voluntary - before.voluntary;
  std::printf("console idle for %.1f s (80x25, TERM=xterm-256color)\n", seconds);
  std::printf("  CPU time (utime+stime):      %.0f ms (%.3f %%)\n", cpuMs,
              100.0 * cpuMs / (seconds * 1000.0));
  std::printf("  CPU time (schedstat):        %.3f ms\n", runMs);
  std::printf("  wake-ups (voluntary cs):     %lld (%.2f per second)\n", wakeUps,
              static_cast<double>(wakeUps) / seconds);
  std::printf("  involuntary context switches: %lld\n", after.involuntary - before.involuntary);
  std::printf("  terminal output:             %zu bytes (%.1f bytes per second)\n", idleBytes,
              static_cast<double>(idleBytes) / seconds);

  const std::optional<int> status = console.terminate(terminal);
  if (status) {
    std::printf("  SIGTERM: exit status %d%s\n", *status, *status == 0 ? "" : " (expected 0)");
  } else {
    std::printf("  SIGTERM: did not exit normally\n");
  }

  const QuietSecond quiet = quietSecondInProcess(b::shippedCatalogue(argv[0]));
  std::printf("in-process quiet second (clock standing still, the process's heap figure)\n");
  std::printf("  idle calls:                  %ld\n", quiet.idleCalls);
  std::printf("  screen updates:              %d%s\n", quiet.screenUpdates,
              quiet.screenUpdates == 0 ? "" : " (expected 0)");
  return status == 0 && quiet.screenUpdates == 0 ? 0 : 1;
}
