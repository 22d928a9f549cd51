// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver simulator's costs: its decode rate on a memory stream (without and with
// log lines), and the CPU time of the real pr2250rc-sim while a sender feeds it the
// line's 50 frames a second for 10 seconds, once with its front panel on a terminal
// and once writing its log.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "bench/console_on_pty.h"
#include "link/command_frame.h"
#include "platform/serial/real_serial_device.h"
#include "platform/system/clock.h"
#include "sim/simulator.h"

// Measures the simulator in two ways. tuningRun builds one stream of encoded frames for both:
// decodeRate pushes it through an in-process Simulator as fast as it will go, and feedLine writes
// it to the link of a spawned simulator at line pace. panelRun and logRun each start that process,
// let measure take its CPU time and context switches around the feed, and then end it. Each run
// waits for the link to appear before anything is sent.
extern char** environ;

namespace {

namespace b = pr2250::bench;
using b::Steady;

// At 8 bytes a frame this is a stream of 8,000,000 bytes. decodeRate checks its count against this
// constant, so it must be given a stream of exactly this many frames.
constexpr int kMemoryFrames = 1'000'000;
constexpr int kLineSeconds = 10;
// One frame fills the line: a start bit, 8 data bits, parity and 2 stop bits make 12 bits a byte,
// so 8 bytes are 96 bits, which take 20 ms at 4800 baud.
constexpr int kFrameMs = 20;

// Continuous tuning from 10 MHz in 10 Hz steps, as the console sends it.
std::vector<uint8_t> tuningRun(int frames) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(frames) * 8);
  for (int i = 0; i < frames; ++i) {
    // Each frame differs from the one before. Frame 999,999 is at 19,999,990 Hz, and the remainder
    // would start the run again at 10 MHz after that.
    const pr2250::PanelData data{10'000'000 + 10 * (i % 1'000'000), 128, 5, 2, 1, 0};
    const auto frame = pr2250::encodeCommandFrame(data, 63);
    bytes.insert(bytes.end(), frame->bytes.begin(), frame->bytes.end());
  }
  return bytes;
}

// Takes log text and drops it, so the second decode rate includes formatting the lines but no
// storage. Both overrides report success, as a failure would set the stream's error state and
// later output would be skipped.
class DiscardingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Frames per second decoded from memory, in reads of 4 KiB as the program makes them.
double decodeRate(const std::vector<uint8_t>& stream, std::ostream* log) {
  // The fixed timestamp keeps the cost of reading and converting the time of day out of the rate.
  pr2250::sim::Simulator simulator(63, log, [](int64_t) { return pr2250::sim::Timestamp{}; });
  const auto start = Steady::now();
  int64_t nowMs = 0;
  for (size_t at = 0; at < stream.size(); at += 4096) {
    // The last read may be short: 8,000,000 bytes are 1953 reads of 4096 bytes and one of 512. The
    // simulated time moves on by 1 ms a read.
    const size_t n = std::min<size_t>(4096, stream.size() - at);
    simulator.receive(std::span(stream.data() + at, n), ++nowMs);
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  if (simulator.receiver().frames() != kMemoryFrames) std::printf("frames lost!\n");
  return simulator.receiver().frames() / seconds;
}

// Sends the line's 50 frames a second to `path` for kLineSeconds, on a fixed cadence.
void feedLine(const std::string& path) {
  platform::RealSerialDevice sender;
  if (!sender.open(path, {4800, 8, platform::Parity::kOdd, 2}).ok()) {
    std::printf("cannot open %s\n", path.c_str());
    return;
  }
  // 10 s at 20 ms a frame gives 500 frames.
  const std::vector<uint8_t> frames = tuningRun(kLineSeconds * 1000 / kFrameMs);
  platform::SystemClock clock;
  const int64_t start = clock.monotonicMs();
  for (size_t i = 0; i * 8 < frames.size(); ++i) {
    // Each deadline is counted from the start, not from the previous write, so delays do not add
    // up: frame 499 is due at 9980 ms however long the earlier writes took.
    clock.sleepUntilMs(start + static_cast<int64_t>(i) * kFrameMs);
    (void)sender.write(std::span(frames.data() + i * 8, 8));
  }
}

// Polls until the simulator has made its link, for up to 10 seconds.
bool waitForLink(const std::string& link) {
  const auto until = Steady::now() + std::chrono::seconds(10);
  // With an error code, exists() reports a failed lookup as false instead of throwing, and the
  // loop simply tries again.
  std::error_code ignored;
  while (!std::filesystem::exists(link, ignored)) {
    if (Steady::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The values of -1 stand for a run that was not measured, because the process did not start or its
// link never appeared.
struct LineCost {
  double cpuMs = -1;
  long long wakeUps = -1;
};

LineCost measure(pid_t pid, const std::string& link) {
  if (!waitForLink(link)) return {};
  // Read only once the link exists, so that the process's work before that point is left out of
  // the difference.
  const double cpuBefore = b::procRunMs(pid).value_or(0);
  const long long wakeBefore = b::procStatusField(pid, "voluntary_ctxt_switches").value_or(0);
  feedLine(link);
  return {b::procRunMs(pid).value_or(-1) - cpuBefore,
          b::procStatusField(pid, "voluntary_ctxt_switches").value_or(-1) - wakeBefore};
}

void printCost(const char* what, const LineCost& cost) {
  // The run lasts 10,000 ms, so the percentage is the CPU time divided by 100: 250 ms are 2.50 %.
  std::printf("%s: %.1f ms CPU in %d s (%.2f %% of one core), %lld wake-ups\n", what, cost.cpuMs,
              kLineSeconds, cost.cpuMs / (kLineSeconds * 10.0), cost.wakeUps);
}

LineCost panelRun(const std::string& binary, const platform::TempDir& dir) {
  b::PtyPair terminal(80, 25);
  const std::string link = dir.file("panel-line");
  b::ConsoleProcess simulator(binary, dir.path(), terminal, {"--link", link});
  std::atomic<bool> done{false};
  // Something must keep reading the terminal during the measurement, or its buffer would fill and
  // the simulator would block while drawing. The text is thrown away after each read so that it
  // does not pile up.
  std::thread drain([&] {
    std::string screen;
    while (!done) {
      terminal.drain(screen, 50);
      screen.clear();
    }
  });
  const LineCost cost = measure(simulator.pid(), link);
  done = true;
  // Joined before terminate() is handed the same terminal, so the two never use it at once.
  drain.join();
  if (simulator.terminate(terminal) != 0) std::printf("panel run did not end cleanly\n");
  return cost;
}

LineCost logRun(const std::string& binary, const platform::TempDir& dir) {
  const std::string link = dir.file("log-line");
  std::vector<std::string> argv{binary, "--link", link};
  // posix_spawn wants a null-terminated array of mutable pointers. These point into the strings of
  // argv, which must stay unchanged until the spawn.
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 becomes a file in the child, so its standard output is not a terminal in this
  // run.
  posix_spawn_file_actions_addopen(&actions, 1, dir.file("sim.log").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  const LineCost cost = measure(pid, link);
  kill(pid, SIGTERM);
  int status = 0;
  // Reaps the child and gets its status. A clean end is an exit with 0 after SIGTERM; being killed
  // by the signal counts as unclean.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("log run did not end cleanly\n");
  return cost;
}

}  // namespace

int main(int, char** argv) {
  const std::vector<uint8_t> stream = tuningRun(kMemoryFrames);
  DiscardingBuffer discard;
  std::ostream nowhere(&discard);
  std::printf("decode rate from memory: %.0f frames/s, %.0f frames/s with log lines\n",
              decodeRate(stream, nullptr), decodeRate(stream, &nowhere));

  const std::string binary = b::buildFile(argv[0], "pr2250rc-sim", "PR2250RC_SIM_BINARY");
  platform::TempDir dir;
  printCost("50 frames/s, front panel", panelRun(binary, dir));
  printCost("50 frames/s, log lines", logRun(binary, dir));
  return 0;
}
