// SPDX-License-Identifier: GPL-3.0-or-later
// Wall-clock figures for the benchmarks: durations in milliseconds and medians of runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace pr2250::bench {

using Steady = std::chrono::steady_clock;

inline double ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Median wall time in milliseconds of `runs` runs of `run`, each after an untimed `prepare`.
inline double medianMs(int runs, const std::function<void()>& prepare,
                       const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = Steady::now();
    run();
    times.push_back(ms(Steady::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace pr2250::bench
