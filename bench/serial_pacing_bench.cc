// SPDX-License-Identifier: GPL-3.0-or-later
// Sends 250 command frames back to back through SerialLink to a pseudo-terminal, each
// asked for once the one before had its time, as the event loop's deadline lets, and
// prints the frame rate (the line carries at most 50 frames/s) and the most bytes ever
// waiting in the device's output queue (at most one frame, 8, when paced); then sends
// 100 frames to a pseudo-terminal whose far end never reads, and prints the longest
// time one frame held its caller (never the frame time, 20 ms: the link does not wait).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "link/serial_link.h"
#include "platform/serial/real_serial_device.h"
#include "platform/system/clock.h"

namespace {

constexpr int kFrames = 250;
constexpr int kStalledFrames = 100;

// Passes everything to the real device and keeps the largest queue seen just after a
// frame was handed over, when the queue is fullest.
class QueueWatchingDevice : public platform::SerialDevice {
 public:
  explicit QueueWatchingDevice(platform::SerialDevice& inner) : inner_(inner) {}
  platform::SerialStatus open(const std::string& path,
                              const platform::LineSettings& settings) override {
    return inner_.open(path, settings);
  }
  platform::SerialStatus configure(const platform::LineSettings& settings) override {
    return inner_.configure(settings);
  }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  platform::WriteResult write(std::span<const uint8_t> bytes) override {
    platform::WriteResult result = inner_.write(bytes);
    maxQueued_ = std::max(maxQueued_, inner_.outputQueueBytes());
    return result;
  }
  int outputQueueBytes() const override { return inner_.outputQueueBytes(); }
  int maxQueued() const { return maxQueued_; }

 private:
  platform::SerialDevice& inner_;
  int maxQueued_ = 0;
};

// Waits, as the event loop does, until the frame asked for last had its time.
void waitForTheFrameTime(platform::SystemClock& clock, pr2250::SerialLink& link) {
  while (const std::optional<int64_t> due = link.frameDueMs()) {
    clock.sleepUntilMs(*due);
    link.resume();
  }
}

// Fills the line towards `slave`'s master until no room is left, as a far end that
// stopped reading; the kernel makes room once more a little later, so it fills until
// two rounds find none.
void fillLine(const std::string& slave) {
  const int fd = open(slave.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  const std::vector<char> zeros(4096, 0);
  for (int idleRounds = 0; fd >= 0 && idleRounds < 2;) {
    size_t round = 0;
    for (const size_t chunk : {size_t{4096}, size_t{256}, size_t{8}, size_t{1}}) {
      ssize_t n = 0;
      while ((n = write(fd, zeros.data(), chunk)) > 0) round += static_cast<size_t>(n);
    }
    idleRounds = round == 0 ? idleRounds + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (fd >= 0) close(fd);
}

// Frames into a line nobody reads: prints how long the calls took, the longest one, and
// the link's report; true when no call held its caller much longer than a frame time.
bool sendIntoAStalledLine(platform::SystemClock& clock) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
  const std::string slave = ptsname(master);
  platform::RealSerialDevice device;
  pr2250::SerialLink link(clock, device, {slave, slave, slave, slave});
  link.InitSerialPort(0);
  fillLine(slave);

  const auto frame = pr2250::encodeCommandFrame({10'000'000, 128, 5, 2, 1, 0}, 63);
  using Steady = std::chrono::steady_clock;
  Steady::duration longest{};
  const auto start = Steady::now();
  for (int i = 0; i < kStalledFrames; ++i) {
    const auto before = Steady::now();
    link.SendCommandFrame(*frame);
    longest = std::max(longest, Steady::now() - before);
    waitForTheFrameTime(clock, link);
  }
  const auto ms = [](Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::printf("stalled line: %d frames in %.0f ms, longest call %.3f ms (one frame is %lld ms)\n",
              kStalledFrames, ms(Steady::now() - start), ms(longest),
              static_cast<long long>(pr2250::kFrameMs));
  std::printf("stalled line report: %s\n", link.failureReport().c_str());
  close(master);
  return ms(longest) < 2.0 * pr2250::kFrameMs;
}

}  // namespace

int main() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("posix_openpt");
    return 1;
  }
  const std::string slave = ptsname(master);

  std::atomic<bool> stop{false};
  std::atomic<long> received{0};
  std::thread drain([&] {
    char buffer[256];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) received += n;
      }
    }
  });

  platform::SystemClock clock;
  platform::RealSerialDevice real;
  QueueWatchingDevice device(real);
  pr2250::SerialLink link(clock, device, {slave, slave, slave, slave});
  link.InitSerialPort(0);

  const auto frame = pr2250::encodeCommandFrame({10'000'000, 128, 5, 2, 1, 0}, 63);
  const int64_t start = clock.monotonicMs();
  for (int i = 0; i < kFrames; ++i) {
    link.SendCommandFrame(*frame);
    waitForTheFrameTime(clock, link);
  }
  const int64_t elapsedMs = clock.monotonicMs() - start;

  clock.sleepUntilMs(clock.monotonicMs() + 200);  // let the drain catch the last bytes
  stop = true;
  drain.join();
  close(master);

  // The first frame goes at once, so kFrames frames span kFrames - 1 frame times.
  const double framesPerSecond = elapsedMs > 0 ? (kFrames - 1) * 1000.0 / elapsedMs : 0;
  std::printf("serial pacing: %d frames to %s in %lld ms, %ld bytes received\n", kFrames,
              slave.c_str(), static_cast<long long>(elapsedMs), received.load());
  std::printf("frames per second: %.1f (line limit 50)\n", framesPerSecond);
  std::printf("most bytes waiting in the output queue: %d (limit 8)\n", device.maxQueued());
  const std::string report = link.failureReport();
  if (!report.empty()) std::printf("failure: %s\n", report.c_str());
  const bool stalledHeldBriefly = sendIntoAStalledLine(clock);
  return report.empty() && stalledHeldBriefly ? 0 : 1;
}
