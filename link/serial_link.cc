// Port selection, reopening and pacing of the command frames.
#include "link/serial_link.h"

#include <utility>

namespace pr2250 {
namespace {

// A frame waits at most this long for the device's queue to empty, then goes anyway.
constexpr int64_t kQueueWaitMs = 100;
constexpr int64_t kQueuePollMs = 1;

}  // namespace

ComPortMap defaultComPorts() { return {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}; }

SerialLink::SerialLink(platform::Clock& clock, platform::SerialDevice& device, ComPortMap ports)
    : clock_(clock), device_(device), ports_(std::move(ports)) {}

void SerialLink::InitSerialPort(uint16_t portIndex) {
  if (portIndex >= PortBaseTable.size()) return;
  portIndex_ = portIndex;
  uartBase_ = PortBaseTable[portIndex];
  if (device_.isOpen() && ports_[portIndex] == path_) {
    // The same device stays open: only its line is set again.
    const platform::SerialStatus status = device_.configure(kReceiverLine);
    openFailure_ = status.ok() ? "" : path_ + ": " + status.error;
    if (!status.ok()) device_.close();
    return;
  }
  path_ = ports_[portIndex];
  device_.close();
  openFailure_.clear();
  (void)ensureOpen();
}

bool SerialLink::ensureOpen() {
  if (device_.isOpen()) return true;
  if (!portIndex_) {
    openFailure_ = "no serial port selected";
    return false;
  }
  const platform::SerialStatus status = device_.open(path_, kReceiverLine);
  openFailure_ = status.ok() ? "" : path_ + ": " + status.error;
  return status.ok();
}

void SerialLink::waitForQueueToDrain() {
  const int64_t deadline = clock_.monotonicMs() + kQueueWaitMs;
  while (device_.outputQueueBytes() > 0 && clock_.monotonicMs() < deadline)
    clock_.sleepUntilMs(clock_.monotonicMs() + kQueuePollMs);
}

void SerialLink::SendCommandFrame(const CommandFrame& frame) {
  // Without this wait write() returns at once and frames pile up in the kernel, so the
  // receiver would lag ever further behind continuous tuning.
  std::optional<int64_t> dueMs;
  if (lastHandOverMs_) {
    dueMs = *lastHandOverMs_ + kFrameMs;
    clock_.sleepUntilMs(*dueMs);
  }
  if (!ensureOpen()) {
    frameFailure_ = openFailure_;
  } else {
    waitForQueueToDrain();
    const platform::SerialStatus status = device_.write(frame.bytes);
    if (!status.ok()) {
      frameFailure_ = path_ + ": " + status.error;
      device_.close();
    }
  }
  // Back to back, the next frame is due a frame time after this one was due, not after
  // it went: late wake-ups would otherwise add up and slow a run below the line's rate.
  const int64_t now = clock_.monotonicMs();
  lastHandOverMs_ = dueMs && now - *dueMs < kFrameMs ? *dueMs : now;
}

std::string SerialLink::failureReport() const {
  if (!frameFailure_.empty()) return frameFailure_;
  return device_.isOpen() ? "" : openFailure_;
}

}  // namespace pr2250
