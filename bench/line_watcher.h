// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line's far end for benchmarks: a thread reads the master side of the
// pseudo-terminal the console writes its frames to and notes when each byte arrived.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace pr2250::bench {

class LineWatcher {
 public:
  using Steady = std::chrono::steady_clock;

  // `master` must stay open while the watcher lives.
  explicit LineWatcher(int master) : master_(master), thread_([this] { loop(); }) {}
  ~LineWatcher() {
    stop_ = true;
    thread_.join();
  }
  LineWatcher(const LineWatcher&) = delete;
  LineWatcher& operator=(const LineWatcher&) = delete;

  size_t bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_.size();
  }
  Steady::time_point arrival(size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_.at(i);
  }
  // Waits up to a second for byte `i`.
  bool waitFor(size_t i) {
    const auto until = Steady::now() + std::chrono::seconds(1);
    while (bytes() <= i) {
      if (Steady::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
  }

 private:
  void loop() {
    char buffer[256];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      const auto now = Steady::now();
      std::lock_guard<std::mutex> lock(mutex_);
      for (ssize_t k = 0; k < n; ++k) arrivals_.push_back(now);
    }
  }

  int master_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Steady::time_point> arrivals_;
  std::thread thread_;
};

}  // namespace pr2250::bench
