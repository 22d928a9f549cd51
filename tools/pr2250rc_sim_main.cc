// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-sim: the receiver at the far end of the console's serial line. Opens the
// line, then decodes what arrives until a signal or an end key: on a terminal into
// a live front panel, otherwise (or with --log) into one log line per frame.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/serial/listening_port.h"
#include "platform/system/clock.h"
#include "platform/system/command_line.h"
#include "platform/system/translation.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/termination_signals.h"
#include "sim/command_line.h"
#include "sim/front_panel.h"
#include "sim/line_link.h"
#include "sim/simulator.h"

namespace {

using pr2250::sim::Timestamp;

// The receiver's line, as the console sets its side up.
constexpr platform::LineSettings kReceiverLine{4800, 8, platform::Parity::kOdd, 2};
// The front panel is redrawn at most this often.
constexpr int64_t kRedrawMs = 50;

// Runs a single poll loop between the serial line and its outputs. main() opens the line, picks
// the outputs, makes the link and takes over the signals, then builds the simulator and perhaps a
// terminal; SimulatorRun only borrows these, so they must outlive it. Each pass hands new bytes to
// the simulator, ends overdue input, flushes the log and redraws the panel if something on it
// changed. What is due next in the decoder, the rate or the drawing limits how long the next poll
// may block. main() then gives the terminal back, removes the link and prints the summary.
int fail(const std::string& error) {
  std::fprintf(stderr, "pr2250rc-sim: %s\n", error.c_str());
  return 1;
}

// The local time at which an instant of the monotonic clock was.
Timestamp timestampOf(const platform::Clock& clock, int64_t monotonicMs) {
  using namespace std::chrono;
  // Takes the instant's age from the monotonic clock and counts it back from the present wall
  // time: an instant at 5,000 with the clock now at 5,020 lies 20 ms ago.
  const auto then = system_clock::now() - milliseconds(clock.monotonicMs() - monotonicMs);
  const int64_t ms = duration_cast<milliseconds>(then.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // std::tm counts years from 1900 and months from 0. The milliseconds come from the same value as
  // the seconds, so the two always belong together.
  return {
      local.tm_year + 1900, local.tm_mon + 1,           local.tm_mday, local.tm_hour, local.tm_min,
      local.tm_sec,         static_cast<int>(ms % 1000)};
}

// `log` points either into logFile or at std::cout, so logFile must live for as long as `log` is
// used.
struct Outputs {
  std::unique_ptr<std::ofstream> logFile;
  std::ostream* log = nullptr;  // the log lines, or null
  bool panel = false;           // a front panel on the terminal
};

// A named log is kept with or without a panel. With no name, the log goes to standard output only
// if that is not a terminal, where it would run through the panel. A file that does not open is
// reported through `error`, which the caller must test before using the result.
Outputs chooseOutputs(const pr2250::sim::SimCommandLine& options, std::string& error) {
  Outputs out;
  out.panel = isatty(STDOUT_FILENO) == 1;
  if (!options.log.empty()) {
    // Appends, so the lines of earlier runs stay in the file.
    out.logFile = std::make_unique<std::ofstream>(options.log, std::ios::app);
    if (!*out.logFile) error = options.log + ": cannot be written";
    out.log = out.logFile.get();
  } else if (!out.panel) {
    out.log = &std::cout;
  }
  return out;
}

// Everything happens on one thread, so the simulator's state cannot change during a draw. Reading
// the line or the terminal ends the run by setting ended_, and error_ stays empty after a signal
// or an end key.
class SimulatorRun {
 public:
  SimulatorRun(platform::ListeningPort& port, pr2250::sim::Simulator& simulator,
               const pr2250::sim::FrontPanelLine& line, Outputs& outputs,
               platform::TerminationSignals& signals, platform::NcursesTerminal* terminal)
      : port_(port),
        simulator_(simulator),
        line_(line),
        outputs_(outputs),
        signals_(signals),
        terminal_(terminal),
        keyboard_(terminal && isatty(STDIN_FILENO) == 1) {}

  // Runs until a signal, an end key, a failing port or log; the error, if any.
  std::string run() {
    // Shows the panel before the first frame. Without a terminal it only notes the time.
    draw();
    while (!ended_) {
      const std::array<pollfd, 3> ready = waitForInput();
      if ((ready[0].revents & POLLIN) && signals_.takePending()) break;
      if (ready[1].revents) readLine(ready[1].revents);
      // The third poll entry serves only to wake the loop; the terminal itself says whether it has
      // input, so it is asked on each pass.
      readTerminal();
      const int64_t now = clock_.monotonicMs();
      // Follows readLine(), so bytes already waiting on the line reach the decoder before a pause
      // is judged.
      simulator_.expire(now);
      // Flushed once a pass, so a reader sees new lines at once and a full disk or closed pipe
      // shows up here.
      if (outputs_.log && !outputs_.log->flush()) {
        error_ = platform::translated("the log cannot be written");
        break;
      }
      if (simulator_.takeChanged()) dirty_ = true;
      // The rate also falls when nothing arrives, as old frames leave the last second;
      // takeChanged() would not tell.
      if (terminal_ && simulator_.receiver().framesPerSecond(now) != shownRate_) dirty_ = true;
      // When it is too early, dirty_ stays set and waitForInput() wakes for it: a change at 1,020
      // after a draw at 1,000 is shown from 1,050 on.
      if (dirty_ && now >= lastDrawMs_ + kRedrawMs) draw();
    }
    return error_;
  }

 private:
  // Blocks until input or the next thing due: a decoder time-out, a change of the
  // rate shown, a redraw held back.
  std::array<pollfd, 3> waitForInput() {
    // poll() skips a negative descriptor, so the three entries keep the places by which run()
    // reads them.
    std::array<pollfd, 3> fds{{{signals_.fd(), POLLIN, 0},
                               {port_.fd(), POLLIN, 0},
                               {keyboard_ ? STDIN_FILENO : -1, POLLIN, 0}}};
    const int64_t now = clock_.monotonicMs();
    std::optional<int64_t> wake = simulator_.deadline();
    // Keeps the earliest due time: 500 followed by 450 leaves 450, and an empty one changes
    // nothing.
    const auto wakeBy = [&wake](std::optional<int64_t> due) {
      if (due) wake = std::min(wake.value_or(*due), *due);
    };
    if (terminal_) {
      wakeBy(simulator_.receiver().nextRateChangeMs(now));
      if (dirty_) wakeBy(lastDrawMs_ + kRedrawMs);
    }
    // -1 blocks until input when nothing is due, and a time already past gives 0. The upper bound
    // keeps the value within an int; waking early only leads to another wait.
    const int timeout = wake ? static_cast<int>(std::clamp<int64_t>(*wake - now, 0, 60'000)) : -1;
    // A failed call, such as one interrupted by a signal, counts as a wake-up with nothing ready.
    if (poll(fds.data(), fds.size(), timeout) < 0)
      for (pollfd& fd : fds) fd.revents = 0;
    return fds;
  }

  void readLine(short events) {
    std::array<uint8_t, 4096> buffer;
    // Reads until the port has no more. `any` records that this call already got bytes, so data
    // that arrives together with a hang-up is decoded first, and the hang-up is reported by a
    // later call that finds nothing.
    for (bool any = false;; any = true) {
      platform::ReadResult result = port_.read(buffer);
      // An error condition with nothing to read would wake every poll() at once.
      if (result.error.empty() && result.count == 0 && !any && (events & (POLLERR | POLLHUP)))
        result.error = platform::translated("the line failed");
      if (!result.error.empty()) {
        error_ = port_.path() + ": " + result.error;
        ended_ = true;
        return;
      }
      if (result.count == 0) return;
      simulator_.receive(std::span(buffer.data(), result.count), clock_.monotonicMs());
    }
  }

  void readTerminal() {
    if (!keyboard_) return;
    terminal_->expectInput();
    toolkit::InputEvent event;
    while (terminal_->read(event)) {
      if (event.kind == toolkit::InputEvent::Kind::kTerminate ||
          (event.kind == toolkit::InputEvent::Kind::kKey && pr2250::sim::isEndKey(event.keyCode)))
        ended_ = true;
      if (event.kind == toolkit::InputEvent::Kind::kResize) dirty_ = true;
    }
  }

  void draw() {
    dirty_ = false;
    lastDrawMs_ = clock_.monotonicMs();
    if (!terminal_) return;
    const toolkit::Point size = terminal_->size();
    if (screen_.width() != size.x || screen_.height() != size.y) screen_.resize(size.x, size.y);
    // Uses the same instant as the drawing below, so shownRate_ is the rate for the time the panel
    // was given.
    shownRate_ = simulator_.receiver().framesPerSecond(lastDrawMs_);
    pr2250::sim::drawFrontPanel(simulator_.receiver(), line_, lastDrawMs_, screen_);
    terminal_->present(screen_, {});
  }

  platform::SystemClock clock_;
  platform::ListeningPort& port_;
  pr2250::sim::Simulator& simulator_;
  const pr2250::sim::FrontPanelLine& line_;
  Outputs& outputs_;
  platform::TerminationSignals& signals_;
  platform::NcursesTerminal* terminal_;
  // Keys are read only from a terminal: standard input from /dev/null is always readable.
  bool keyboard_;
  toolkit::ScreenBuffer screen_;
  bool dirty_ = false;
  bool ended_ = false;
  int64_t lastDrawMs_ = 0;
  int shownRate_ = 0;  // the frames per second on the panel
  std::string error_;
};

// Returns null on failure, with `error` saying which kind of line could not be opened. With no
// device named, it makes a pseudo-terminal.
std::unique_ptr<platform::ListeningPort> openLine(const pr2250::sim::SimCommandLine& options,
                                                  std::string& error) {
  if (!options.device.empty()) {
    auto port = platform::ListeningPort::openDevice(options.device, kReceiverLine, error);
    if (!port) error = options.device + ": " + error;
    return port;
  }
  auto port = platform::ListeningPort::openPseudoTerminal(kReceiverLine, error);
  if (!port) error = "cannot open a pseudo-terminal: " + error;
  return port;
}

std::string listeningText(const pr2250::sim::FrontPanelLine& line, int address) {
  std::string text = "listening on " + line.path;
  if (!line.link.empty()) text += " (link " + line.link + ")";
  return text + " for receiver " + std::to_string(address);
}

int usageError(const std::string& error) {
  std::fputs(platform::usageErrorText("pr2250rc-sim", error).c_str(), stderr);
  return platform::kUsageErrorStatus;
}

}  // namespace

int main(int argc, char** argv) {
  platform::useOperatorLanguage(platform::TextEncoding::kLocale);
  const pr2250::sim::SimCommandLine options = pr2250::sim::parseSimCommandLine(argc, argv);
  if (!options.error.empty()) return usageError(options.error);
  if (options.help) {
    std::fputs(pr2250::sim::simUsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("pr2250rc-sim %s\n", PR2250RC_VERSION);
    return 0;
  }

  std::string error;
  std::unique_ptr<platform::ListeningPort> port = openLine(options, error);
  if (!port) return fail(error);
  Outputs outputs = chooseOutputs(options, error);
  if (!error.empty()) return fail(error);
  // The path is asked of the port, since a pseudo-terminal has a name only once it is open; the
  // link must therefore come after it.
  const pr2250::sim::FrontPanelLine line{port->path(), options.link};
  if (!line.link.empty()) {
    error = pr2250::sim::makeLineLink(line.link, line.path);
    if (!error.empty()) return fail(error);
  }
  // A reader of the log that goes away must not kill the simulator before it cleans up.
  std::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<platform::TerminationSignals> signals = platform::TerminationSignals::install();
  if (!signals) return fail(platform::translated("cannot catch the termination signals"));

  const std::string listening = listeningText(line, options.address);
  // The '#' sets the notes on the run apart from the frame lines, and std::endl lets a waiting
  // reader see the path at once.
  if (outputs.log) *outputs.log << "# " << listening << std::endl;
  // Only when standard output carries neither the panel nor the log, that is, with a named log and
  // output sent elsewhere.
  if (!outputs.panel && outputs.log != &std::cout) std::cout << listening << std::endl;

  platform::SystemClock clock;
  pr2250::sim::Simulator simulator(options.address, outputs.log,
                                   [&clock](int64_t ms) { return timestampOf(clock, ms); });
  std::unique_ptr<platform::NcursesTerminal> terminal;
  if (outputs.panel) {
    platform::TerminalOptions terminalOptions;
    // The signals are already caught by `signals`, whose descriptor the loop polls.
    terminalOptions.catchSignals = false;
    terminal = platform::NcursesTerminal::open(terminalOptions, error);
    if (!terminal) {
      // This way out skips the clean-up below, so it removes the link itself.
      pr2250::sim::removeLineLink(line.link, line.path);
      return fail("cannot start the terminal: " + error);
    }
  }
  std::string portError;
  {
    // The block ends the run and then the guard before the terminal is restored.
    std::optional<platform::TerminalGuard> guard;
    if (terminal) guard.emplace();
    SimulatorRun run(*port, simulator, line, outputs, *signals, terminal.get());
    portError = run.run();
  }
  if (terminal) terminal->restore();
  if (!line.link.empty()) pr2250::sim::removeLineLink(line.link, line.path);

  // Taken after restore(), so the summary lands on the ordinary screen. It is printed even if the
  // line failed; the error and status 1 follow.
  const std::string summary = simulator.receiver().summary();
  if (outputs.log) *outputs.log << "# ended: " << summary << std::endl;
  if (outputs.log != &std::cout) std::cout << summary << std::endl;
  if (!portError.empty()) return fail(portError);
  return 0;
}
