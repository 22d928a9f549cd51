// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real console with its rigctld server on loopback and prints what a network
// client costs: the round trip of `f`, the time from `F` arriving to the first byte of
// its frame on the serial line, and the console's CPU time and wake-ups while two
// clients poll `f` and `m` every 500 ms.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/console_on_pty.h"
#include "bench/rigctl_client.h"
#include "bench/rigctld_console.h"
#include "bench/timing.h"
#include "platform/net/free_port.h"

namespace {

using pr2250::bench::ms;

namespace b = pr2250::bench;
using b::connectTo;
using b::exchange;
using b::printSpread;
using b::Steady;

constexpr int kRoundTrips = 1000;
constexpr int kTunes = 200;
constexpr int kPollSeconds = 10;

// The time from sending `F` to the first byte of its frame on the line.
std::vector<double> tuneToFirstByte(int fd, b::PtyPair& line) {
  std::vector<double> samples;
  std::string drained;
  for (int i = 0; i < kTunes; ++i) {
    const std::string request = "F " + std::to_string(7'000'000 + 10 * (i % 2)) + "\n";
    const auto sent = Steady::now();
    if (send(fd, request.data(), request.size(), 0) < 0) break;
    pollfd p{line.master(), POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) break;
    samples.push_back(ms(Steady::now() - sent));
    line.drain(drained, 30);
    if (!exchange(fd, "", 1)) break;  // the RPRT 0
  }
  return samples;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::optional<std::string> found = b::consoleWithCatalogue(argv[0], "rigctld_bench", dir);
  if (!found) return 1;
  const std::string& binary = *found;
  dir.write("LISTFREQ.HRD", {});
  dir.write("Plessey.SYS", b::presetsOnCom1());

  b::RigctldConsole console(binary, dir.path());
  const uint16_t port = console.port();

  const int client = connectTo(port);
  if (client < 0) {
    std::fprintf(stderr, "rigctld_bench: the console did not listen on port %u\n", port);
    return console.finish(1);
  }
  std::printf("rigctld server on loopback (console on pseudo-terminals)\n");

  std::vector<double> roundTrips;
  for (int i = 0; i < kRoundTrips; ++i) {
    const auto sent = Steady::now();
    if (!exchange(client, "f\n", 1)) break;
    roundTrips.push_back(ms(Steady::now() - sent));
  }
  if (!roundTrips.empty()) printSpread("round trip of f:", roundTrips);
  const std::vector<double> tunes = tuneToFirstByte(client, console.serialLine());
  if (!tunes.empty()) printSpread("F to the frame's first byte:", tunes);

  const int second = connectTo(port);
  const double cpuBefore = b::procCpuMs(console.process().pid()).value_or(-1);
  const long long wakeBefore =
      b::procStatusField(console.process().pid(), "voluntary_ctxt_switches").value_or(-1);
  const auto pollStart = Steady::now();
  for (int tick = 0; tick < kPollSeconds * 2; ++tick) {
    exchange(client, "f\nm\n", 3);
    exchange(second, "f\nm\n", 3);
    std::this_thread::sleep_until(pollStart + std::chrono::milliseconds(500 * (tick + 1)));
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - pollStart).count();
  const double cpuMs = b::procCpuMs(console.process().pid()).value_or(-1) - cpuBefore;
  const long long wakeUps =
      b::procStatusField(console.process().pid(), "voluntary_ctxt_switches").value_or(-1) -
      wakeBefore;
  std::printf("  two clients polling f and m every 500 ms for %.1f s:\n", seconds);
  std::printf("    CPU time (utime+stime):        %.0f ms (%.3f %%)\n", cpuMs,
              100.0 * cpuMs / (seconds * 1000.0));
  std::printf("    wake-ups (voluntary cs):       %lld (%.2f per second)\n", wakeUps,
              static_cast<double>(wakeUps) / seconds);
  close(client);
  close(second);

  return console.finish(0);
}
