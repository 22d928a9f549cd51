// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the operator on a pseudo-terminal in front of the control panel, with a second
// pseudo-terminal as the COM port, and prints: the time from a key reaching the
// terminal to the first byte of its frame on the serial line (median and worst of 200
// keys), and the frame rate, final backlog and stop time of a continuous tuning run.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  pr2250::DatabaseDialogRef noDatabase;
  LinkedApplication app(toolkit::Environment{*terminal, *terminal, clock}, link);
  auto* panel = app.desktop()->insert(std::make_unique<pr2250::ControlPanel>(
      link, [] { return 63; }, lastSent, noDatabase));
  app.processPendingInput();
  (void)console->takeOutput();

  // Single keys: PgUp and PgDn in turn, each a 10 Hz step and one frame.
  std::vector<double> latencies;
  for (int i = 0; i < kKeys; ++i) {
    const size_t firstByte = line.bytes();
    const auto typed = Steady::now();
    console->type(i % 2 == 0 ? "\033[5~" : "\033[6~");
    terminal->wait(std::chrono::milliseconds(1000));
    app.processPendingInput();
    if (!line.waitFor(firstByte + 7)) {
      std::fprintf(stderr, "key %d: no frame on the line\n", i);
      return 1;
    }
    latencies.push_back(ms(line.arrival(firstByte) - typed));
    (void)console->takeOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // no pacing wait
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "key to first frame byte on the serial line, %d keys: median %.2f ms, worst %.2f ms\n", kKeys,
      latencies[latencies.size() / 2], latencies.back());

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
  terminal->wait(std::chrono::milliseconds(1000));
  app.processPendingInput();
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
  terminal->restore();
  return 0;
}
