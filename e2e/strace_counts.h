// SPDX-License-Identifier: GPL-3.0-or-later
// strace for the kill tests: whether it may trace here, and how often a program makes each
// system call, so that a kill can be put at every one of them.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace e2e {

inline bool straceWorks() { return runProcess({"strace", "-o", "/dev/null", "true"}).status == 0; }

// System call name -> how often it was made, from the summary strace -c wrote to `summary`.
inline std::map<std::string, int> straceSummaryCounts(const std::string& summary) {
  std::map<std::string, int> counts;
  FILE* in = std::fopen(summary.c_str(), "r");
  if (in == nullptr) return counts;
  char line[512];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // "% time seconds usecs/call calls [errors] syscall"
    if (f.size() < 5 || f[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    if (f.back() == "total") continue;
    counts[f.back()] = std::stoi(f[3]);
  }
  std::fclose(in);
  return counts;
}

// System call name -> how often `argv` makes it, from strace's summary written to `summary`.
inline std::map<std::string, int> syscallCounts(const std::vector<std::string>& argv,
                                                const std::string& summary) {
  std::vector<std::string> traced = {"strace", "-c", "-o", summary};
  traced.insert(traced.end(), argv.begin(), argv.end());
  runProcess(traced);
  return straceSummaryCounts(summary);
}

}  // namespace e2e
