// SPDX-License-Identifier: GPL-3.0-or-later
// A console for the rigctld benchmarks: its server on a free loopback port, COM1 a
// pseudo-terminal, and its screen read and thrown away on a thread of its own, so that
// the console never waits for its terminal.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "bench/console_on_pty.h"
#include "platform/net/free_port.h"

namespace pr2250::bench {

class RigctldConsole {
 public:
  // Starts `binary` in `folder`, which must hold its data files.
  RigctldConsole(const std::string& binary, const std::string& folder)
      : port_(platform::freeLoopbackPort()),
        console_(binary, folder, terminal_,
                 {"--com1", serialLine_.slavePath(), "--rigctld=" + std::to_string(port_)}),
        screenReader_([this] {
          std::string ignored;
          while (!stop_) {
            terminal_.drain(ignored, 20);
            ignored.clear();
          }
        }) {}
  ~RigctldConsole() { stopReading(); }
  RigctldConsole(const RigctldConsole&) = delete;
  RigctldConsole& operator=(const RigctldConsole&) = delete;

  uint16_t port() const { return port_; }
  PtyPair& terminal() { return terminal_; }
  PtyPair& serialLine() { return serialLine_; }
  ConsoleProcess& process() { return console_; }

  // Ends the console with SIGTERM and prints how it ended; `status`, or 1 when it did
  // not end normally.
  int finish(int status) {
    stopReading();
    const std::optional<int> ended = console_.terminate(terminal_);
    std::printf("  SIGTERM: %s\n", ended == 0 ? "exit status 0" : "did not end normally");
    return ended == 0 ? status : 1;
  }

 private:
  void stopReading() {
    stop_ = true;
    if (screenReader_.joinable()) screenReader_.join();
  }

  uint16_t port_;
  PtyPair terminal_{80, 25};
  PtyPair serialLine_{80, 25};
  ConsoleProcess console_;
  std::atomic<bool> stop_{false};
  std::thread screenReader_;
};

}  // namespace pr2250::bench
