// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the operator on a pseudo-terminal in front of the control panel, with a second
// pseudo-terminal as the COM port, and prints: the time from a key reaching the
// terminal to the first byte of its frame on the serial line (median and worst of 200
// keys) and the CPU time the console spends on each, and the frame rate, final
// backlog, stop time and CPU time per second of a continuous tuning run. Beside each
// it prints its floor, measured in the same run on the same pseudo-terminals: a loop
// that reads the key in one read and writes the frame and the readout's new digit (an
// echo), and a pacer that writes a frame and a digit every 20 ms after reading the line's
// queue, as the console's link does for frames back to back.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/in_process_terminals.h"
#include "bench/line_watcher.h"
#include "bench/timing.h"
#include "link/frame_builder.h"
#include "link/serial_link.h"
#include "panel/control_panel.h"
#include "platform/serial/real_serial_device.h"
#include "platform/system/clock.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/pseudo_terminal.h"
#include "platform/toolkit/application.h"

namespace {

using pr2250::bench::ms;

using Steady = std::chrono::steady_clock;

constexpr int kKeys = 200;
constexpr int kRunMs = 2000;

using pr2250::bench::LineWatcher;

// The application with the serial link's deadline in its loop, as the console's has.
class LinkedApplication : public toolkit::Application {
 public:
  LinkedApplication(toolkit::Environment env, pr2250::SerialLink& link)
      : Application(env), link_(link) {}
  void idle() override { link_.resume(); }
  std::optional<int64_t> nextDeadlineMs() override { return link_.resumeDueMs(); }

 private:
  pr2250::SerialLink& link_;
};

// CPU time of the calling thread.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The frame and the readout's changed digit the floors write, as the console does.
constexpr char kFrame[] = "\277\1\0\0\261\10\0\200";
constexpr char kDigit[] = "\033[5;12H\033[38;5;231m\033[48;5;34m1\033(B\033[m\033[39;49m";

void writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// The floor of a key: wake on the terminal, read the key in one read, write the frame
// and the digit.
void echoKey(int terminalIn, int terminalOut, int serial) {
  pollfd p{terminalIn, POLLIN, 0};
  if (poll(&p, 1, 1000) <= 0) return;
  char key[64];
  if (read(terminalIn, key, sizeof key) <= 0) return;
  writeAll(serial, kFrame, sizeof kFrame - 1);
  writeAll(terminalOut, kDigit, sizeof kDigit - 1);
}

// The floor of continuous tuning: a frame and a digit every frame time until a key. Like
// the console's link, it reads the line's queue before each frame that follows the last
// within its time on the line: without that a line that stopped would fill with frames.
void pace(int terminalIn, int terminalOut, int serial) {
  auto next = Steady::now();
  for (;;) {
    int queued = 0;
    if (ioctl(serial, TIOCOUTQ, &queued) != 0) std::perror("floor");
    writeAll(serial, kFrame, sizeof kFrame - 1);
    writeAll(terminalOut, kDigit, sizeof kDigit - 1);
    next += std::chrono::milliseconds(pr2250::kFrameMs);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Steady::now());
    pollfd p{terminalIn, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0))) > 0) {
      char key[64];
      if (read(terminalIn, key, sizeof key) < 0) std::perror("floor");
      return;
    }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void printRatio(const char* what, double ours, double floor, const char* unit) {
  std::printf("%s: console %.4f %s, floor %.4f %s (%.1fx)\n", what, ours, unit, floor, unit,
              floor > 0 ? ours / floor : 0.0);
}

}  // namespace

int main() {
  std::optional<pr2250::bench::InProcessTerminals> ends =
      pr2250::bench::openInProcessTerminals(80, 30);
  if (!ends) return 1;
  const int serialMaster = ends->serialMaster;
  const std::string& serialSlave = ends->serialSlave;
  platform::PseudoTerminal* console = ends->console.get();
  platform::NcursesTerminal* terminal = ends->terminal.get();

  platform::SystemClock clock;
  platform::RealSerialDevice device;
  pr2250::SerialLink link(clock, device, {serialSlave, serialSlave, serialSlave, serialSlave});
  link.InitSerialPort(0);
  LineWatcher line(serialMaster);
  pr2250::PanelData lastSent{};
  pr2250::FrequencyRecord recordBuffer;
  pr2250::DatabaseDialogRef noDatabase;
  LinkedApplication app(toolkit::Environment{*terminal, *terminal, clock}, link);
  auto* panel = app.desktop()->insert(std::make_unique<pr2250::ControlPanel>(
      link, [] { return 63; }, lastSent, recordBuffer, noDatabase));
  app.processPendingInput();
  (void)console->takeOutput();

  const int terminalIn = fileno(console->in());
  const int terminalOut = fileno(console->out());
  const int serial = open(serialSlave.c_str(), O_RDWR | O_NOCTTY);
  if (serial < 0) {
    std::perror(serialSlave.c_str());
    return 1;
  }

  // Single keys: PgUp and PgDn in turn, each a 10 Hz step and one frame; the floor's
  // key after each.
  std::vector<double> latencies, cpu, floorLatencies, floorCpu;
  for (int i = 0; i < kKeys; ++i) {
    size_t firstByte = line.bytes();
    auto typed = Steady::now();
    console->type(i % 2 == 0 ? "\033[5~" : "\033[6~");
    double cpuBefore = threadCpuMs();
    terminal->wait(std::chrono::milliseconds(1000));
    app.processPendingInput();
    cpu.push_back(threadCpuMs() - cpuBefore);
    if (!line.waitFor(firstByte + 7)) {
      std::fprintf(stderr, "key %d: no frame on the line\n", i);
      return 1;
    }
    latencies.push_back(ms(line.arrival(firstByte) - typed));
    (void)console->takeOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // no pacing wait

    firstByte = line.bytes();
    typed = Steady::now();
    console->type(i % 2 == 0 ? "\033[5~" : "\033[6~");
    cpuBefore = threadCpuMs();
    echoKey(terminalIn, terminalOut, serial);
    floorCpu.push_back(threadCpuMs() - cpuBefore);
    if (!line.waitFor(firstByte + 7)) {
      std::fprintf(stderr, "floor key %d: no frame on the line\n", i);
      return 1;
    }
    floorLatencies.push_back(ms(line.arrival(firstByte) - typed));
    (void)console->takeOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf(
      "key to first frame byte on the serial line, %d keys: median %.3f ms, worst %.2f ms\n", kKeys,
      median(latencies), *std::max_element(latencies.begin(), latencies.end()));
  printRatio("key to first frame byte, median", median(latencies), median(floorLatencies), "ms");
  printRatio("CPU per panel key, median", median(cpu), median(floorCpu), "ms");

  // Continuous tuning at 10 Hz steps, stopped by a Space typed after kRunMs.
  const size_t runStart = line.bytes();
  Steady::time_point stopTyped;
  std::thread operatorHand([&] {
    // The screen updates of 2 s of tuning (a few kilobytes) fit in the terminal's
    // buffer, so nobody needs to read them meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(kRunMs));
    stopTyped = Steady::now();
    console->type(" ");
  });
  const int32_t before = panel->frequencyReadout()->frequency();
  console->type("\033Ok");
  const auto tuneStart = Steady::now();
  const double tuneCpuBefore = threadCpuMs();
  terminal->wait(std::chrono::milliseconds(1000));
  app.processPendingInput();
  const double tuneCpuMs = threadCpuMs() - tuneCpuBefore;
  const double tuneSeconds = std::chrono::duration<double>(Steady::now() - tuneStart).count();
  const int backlogBytes = device.outputQueueBytes();
  app.waitForInput(2 * pr2250::kFrameMs);  // the loop sends the step's frame at its deadline
  operatorHand.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const size_t runBytes = line.bytes() - runStart;
  const size_t frames = runBytes / 8;
  const int32_t steps = (panel->frequencyReadout()->frequency() - before) / 10;
  const double spanMs = ms(line.arrival(line.bytes() - 1) - line.arrival(runStart));
  const double fps = spanMs > 0 ? (static_cast<double>(frames) - 1) * 1000.0 / spanMs : 0;
  const double stopMs = ms(line.arrival(line.bytes() - 1) - stopTyped);
  std::printf("continuous tuning: %zu frames in %.0f ms, %.1f frames per second (line limit 50)\n",
              frames, spanMs, fps);
  std::printf("readout steps %d, frames received %zu; bytes still queued at the stop: %d\n", steps,
              frames, backlogBytes);
  std::printf("last frame byte %.1f ms after the stopping key (one frame is %lld ms)\n", stopMs,
              static_cast<long long>(pr2250::kFrameMs));

  // The pacer for as long, stopped by a key in the same way.
  (void)console->takeOutput();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kRunMs));
    console->type(" ");
  });
  const auto paceStart = Steady::now();
  const double paceCpuBefore = threadCpuMs();
  pace(terminalIn, terminalOut, serial);
  const double paceCpuMs = threadCpuMs() - paceCpuBefore;
  const double paceSeconds = std::chrono::duration<double>(Steady::now() - paceStart).count();
  stopper.join();
  printRatio("CPU while tuning continuously", tuneCpuMs / tuneSeconds, paceCpuMs / paceSeconds,
             "ms/s");
  close(serial);
  terminal->restore();
  return 0;
}
