// Runs the real console with its rigctld server on loopback and prints what a network
// client costs: the round trip of `f`, the time from `F` arriving to the first byte of
// its frame on the serial line, and the console's CPU time and wake-ups while two
// clients poll `f` and `m` every 500 ms.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/console_on_pty.h"
#include "bench/timing.h"
#include "platform/net/free_port.h"

namespace {

using pr2250::bench::ms;

namespace b = pr2250::bench;
using b::Steady;

constexpr int kRoundTrips = 1000;
constexpr int kTunes = 200;
constexpr int kPollSeconds = 10;

int connectTo(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// Sends `request` and reads until `lines` line ends came back.
bool exchange(int fd, const std::string& request, int lines) {
  if (send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
    return false;
  }
  int seen = 0;
  while (seen < lines) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return false;
    char buffer[512];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    seen += static_cast<int>(std::count(buffer, buffer + n, '\n'));
  }
  return true;
}

void printSpread(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("  %-34s median %.3f ms, worst %.3f ms (%zu samples)\n", what,
              samples[samples.size() / 2], samples.back(), samples.size());
}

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

  const uint16_t port = platform::freeLoopbackPort();
  b::PtyPair terminal(80, 25);
  b::PtyPair serialLine(80, 25);
  b::ConsoleProcess console(
      binary, dir.path(), terminal,
      {"--com1", serialLine.slavePath(), "--rigctld=" + std::to_string(port)});
  std::atomic<bool> stop{false};
  std::thread screenReader([&] {
    std::string ignored;
    while (!stop) {
      terminal.drain(ignored, 20);
      ignored.clear();
    }
  });

  const int client = connectTo(port);
  if (client < 0) {
    stop = true;
    screenReader.join();
    std::fprintf(stderr, "rigctld_bench: the console did not listen on port %u\n", port);
    return 1;
  }
  std::printf("rigctld server on loopback (console on pseudo-terminals)\n");

  std::vector<double> roundTrips;
  for (int i = 0; i < kRoundTrips; ++i) {
    const auto sent = Steady::now();
    if (!exchange(client, "f\n", 1)) break;
    roundTrips.push_back(ms(Steady::now() - sent));
  }
  if (!roundTrips.empty()) printSpread("round trip of f:", roundTrips);
  const std::vector<double> tunes = tuneToFirstByte(client, serialLine);
  if (!tunes.empty()) printSpread("F to the frame's first byte:", tunes);

  const int second = connectTo(port);
  const double cpuBefore = b::procCpuMs(console.pid()).value_or(-1);
  const long long wakeBefore =
      b::procStatusField(console.pid(), "voluntary_ctxt_switches").value_or(-1);
  const auto pollStart = Steady::now();
  for (int tick = 0; tick < kPollSeconds * 2; ++tick) {
    exchange(client, "f\nm\n", 3);
    exchange(second, "f\nm\n", 3);
    std::this_thread::sleep_until(pollStart + std::chrono::milliseconds(500 * (tick + 1)));
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - pollStart).count();
  const double cpuMs = b::procCpuMs(console.pid()).value_or(-1) - cpuBefore;
  const long long wakeUps =
      b::procStatusField(console.pid(), "voluntary_ctxt_switches").value_or(-1) - wakeBefore;
  std::printf("  two clients polling f and m every 500 ms for %.1f s:\n", seconds);
  std::printf("    CPU time (utime+stime):        %.0f ms (%.3f %%)\n", cpuMs,
              100.0 * cpuMs / (seconds * 1000.0));
  std::printf("    wake-ups (voluntary cs):       %lld (%.2f per second)\n", wakeUps,
              static_cast<double>(wakeUps) / seconds);
  close(client);
  close(second);

  stop = true;
  screenReader.join();
  const std::optional<int> status = console.terminate(terminal);
  std::printf("  SIGTERM: %s\n", status == 0 ? "exit status 0" : "did not end normally");
  return status == 0 ? 0 : 1;
}
