// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real console with its rigctld server on loopback while the serial line is
// kept busy, and prints what a network client waits then: the round trip of `f` alone
// and while another client sets `F` every frame time or in a loop, each after the answer
// to the one before (goal: p95 at most 1 ms), and the time a new client takes to connect
// and have its first `f` answered while continuous tuning runs (goal: at most 5 ms).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/console_on_pty.h"
#include "bench/line_watcher.h"
#include "bench/rigctl_client.h"
#include "bench/rigctld_console.h"
#include "bench/timing.h"
#include "platform/net/free_port.h"

namespace {

namespace b = pr2250::bench;
using b::ms;
using b::Steady;

constexpr int kPolls = 1000;
constexpr int kConnects = 200;
constexpr auto kFrameTime = std::chrono::milliseconds(20);

std::vector<double> pollRoundTrips(int fd) {
  std::vector<double> samples;
  for (int i = 0; i < kPolls; ++i) {
    const auto sent = Steady::now();
    if (!b::exchange(fd, "f\n", 1)) break;
    samples.push_back(ms(Steady::now() - sent));
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return samples;
}

// A client that sets `F` until `stop`, each after the answer to the one before and
// `pause` after the previous one was sent; the number of sets.
int setRepeatedly(int fd, Steady::duration pause, const std::atomic<bool>& stop) {
  const auto start = Steady::now();
  int i = 0;
  for (; !stop; ++i) {
    const std::string request = "F " + std::to_string(7'000'000 + 10 * (i % 2)) + "\n";
    if (!b::exchange(fd, request, 1)) break;
    std::this_thread::sleep_until(start + (i + 1) * pause);
  }
  return i;
}

// The round trips of `f` while another client sets `F` every `pause`.
void pollWhileSetting(int poller, int setter, Steady::duration pause, const char* what,
                      b::LineWatcher& line) {
  std::atomic<bool> stop{false};
  const size_t from = line.bytes();
  int sets = 0;
  std::thread setting([&] { sets = setRepeatedly(setter, pause, stop); });
  b::printSpread(what, pollRoundTrips(poller));
  stop = true;
  setting.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::printf("    meanwhile %d sets, %zu frames on the line\n", sets, (line.bytes() - from) / 8);
}

// Connects afresh `kConnects` times; the time of connect() alone and of connect() up to
// the answer to a first `f`.
void connectRepeatedly(uint16_t port, std::vector<double>& connects,
                       std::vector<double>& answered) {
  for (int i = 0; i < kConnects; ++i) {
    const auto start = Steady::now();
    const int fd = b::connectTo(port);
    if (fd < 0) return;
    connects.push_back(ms(Steady::now() - start));
    const bool ok = b::exchange(fd, "f\n", 1);
    if (ok) answered.push_back(ms(Steady::now() - start));
    close(fd);
    if (!ok) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
}

// Frames per second on the line between two byte counts.
double frameRate(b::LineWatcher& line, size_t from, size_t to) {
  if (to < from + 16) return 0;
  const double span = ms(line.arrival(to - 1) - line.arrival(from));
  return span > 0 ? (static_cast<double>(to - from) / 8 - 1) * 1000.0 / span : 0;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::optional<std::string> found =
      b::consoleWithCatalogue(argv[0], "rigctld_busy_link_bench", dir);
  if (!found) return 1;
  dir.write("LISTFREQ.HRD", {});
  dir.write("Plessey.SYS", b::presetsOnCom1());

  b::RigctldConsole console(*found, dir.path());
  b::LineWatcher line(console.serialLine().master());
  const uint16_t port = console.port();
  b::PtyPair& terminal = console.terminal();
  const auto finish = [&](int status) { return console.finish(status); };

  const int poller = b::connectTo(port);
  const int setter = b::connectTo(port);
  if (poller < 0 || setter < 0) {
    std::fprintf(stderr, "rigctld_busy_link_bench: the console did not listen on port %u\n", port);
    return finish(1);
  }
  std::printf("rigctld server on loopback with a busy serial line (console on pseudo-terminals)\n");
  b::printSpread("round trip of f, alone:", pollRoundTrips(poller));

  pollWhileSetting(poller, setter, kFrameTime, "round trip of f, F set every 20 ms:", line);
  pollWhileSetting(poller, setter, std::chrono::milliseconds(1),
                   "round trip of f, F set in a loop:", line);
  close(setter);

  // F6 makes the control panel the current window; keypad plus starts a run of 10 Hz steps.
  const size_t runFrom = line.bytes();
  const std::string keys = "\033[17~\033Ok";
  if (write(terminal.master(), keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()) ||
      !line.waitFor(runFrom + 80)) {
    std::fprintf(stderr, "rigctld_busy_link_bench: no continuous tuning on the line\n");
    return finish(1);
  }
  std::vector<double> connects;
  std::vector<double> answered;
  const size_t connectsFrom = line.bytes();
  connectRepeatedly(port, connects, answered);
  const size_t connectsTo = line.bytes();
  if (write(terminal.master(), " ", 1) != 1) return finish(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  b::printSpread("connect() during continuous tuning:", connects);
  b::printSpread("connect() to the answer of a first f:", answered);
  std::printf("  continuous tuning meanwhile: %.1f frames per second (line limit 50)\n",
              frameRate(line, connectsFrom, connectsTo));
  close(poller);
  return finish(connects.size() == kConnects && answered.size() == kConnects ? 0 : 1);
}
