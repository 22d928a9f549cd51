// Sends 250 command frames back to back through SerialLink to a pseudo-terminal and
// prints the frame rate (the line carries at most 50 frames/s) and the most bytes ever
// waiting in the device's output queue (at most one frame, 8, when paced).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "link/serial_link.h"
#include "platform/serial/real_serial_device.h"
#include "platform/system/clock.h"

namespace {

constexpr int kFrames = 250;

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
  platform::SerialStatus write(std::span<const uint8_t> bytes) override {
    platform::SerialStatus status = inner_.write(bytes);
    maxQueued_ = std::max(maxQueued_, inner_.outputQueueBytes());
    return status;
  }
  int outputQueueBytes() const override { return inner_.outputQueueBytes(); }
  int maxQueued() const { return maxQueued_; }

 private:
  platform::SerialDevice& inner_;
  int maxQueued_ = 0;
};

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
  for (int i = 0; i < kFrames; ++i) link.SendCommandFrame(*frame);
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
  return report.empty() ? 0 : 1;
}
