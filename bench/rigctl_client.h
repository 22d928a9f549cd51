// SPDX-License-Identifier: GPL-3.0-or-later
// A rigctld client for benchmarks: connects to the console's server on loopback and
// exchanges requests with it, line by line.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace pr2250::bench {

// A connected socket, trying for about 5 s while the console starts; -1 when none.
inline int connectTo(uint16_t port) {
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
inline bool exchange(int fd, const std::string& request, int lines) {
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

// The sample at quantile `q` (0..1) of sorted samples.
inline double quantile(const std::vector<double>& sorted, double q) {
  const size_t i = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

// One line: median, p95, p99 and worst of `samples` in milliseconds.
inline void printSpread(const char* what, std::vector<double> samples) {
  if (samples.empty()) {
    std::printf("  %-40s no samples\n", what);
    return;
  }
  std::sort(samples.begin(), samples.end());
  std::printf("  %-40s median %.3f ms, p95 %.3f ms, p99 %.3f ms, worst %.3f ms (%zu samples)\n",
              what, quantile(samples, 0.5), quantile(samples, 0.95), quantile(samples, 0.99),
              samples.back(), samples.size());
}

}  // namespace pr2250::bench
