// Port selection, reopening and pacing of the command frames; a frame the line cannot
// take yet waits, replaced by any newer one, until the line moves again.
#include "link/serial_link.h"

#include <algorithm>
#include <utility>

namespace pr2250 {
namespace {

// After its frame time the previous frame may still hold the last byte or two in the
// device's queue: a new frame waits this long for them before it waits outside.
constexpr int64_t kQueueGraceMs = 4;
// A frame waits at most this long for the device's queue to empty, then goes anyway,
// for drivers whose queue never reads empty.
constexpr int64_t kQueueWaitMs = 100;
// Tries at a stalled line start one frame time apart and slow down to this.
constexpr int64_t kLongestRetryMs = 250;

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
    openFailure_ = status.ok() ? Failure{} : Failure{path_, status.error, status.code};
    if (!status.ok()) {
      dropUnfinished();
      device_.close();
      standing_ = openFailure_;
    }
  } else {
    dropUnfinished();
    path_ = ports_[portIndex];
    device_.close();
    openFailure_ = {};
    (void)ensureOpen();
    // Another device: what held up the old one no longer tells how this one stands.
    standing_ = openFailure_;
  }
  resumeDueMs_ = clock_.monotonicMs();
}

void SerialLink::dropUnfinished() {
  if (unfinished_.empty()) return;
  unfinished_.clear();
  if (!waiting_) waitingSinceMs_.reset();
  lose({path_, kLineStalled});
}

bool SerialLink::ensureOpen() {
  if (device_.isOpen()) return true;
  if (!portIndex_) {
    openFailure_ = {"", kNoPortSelected};
    return false;
  }
  const platform::SerialStatus status = device_.open(path_, kReceiverLine);
  openFailure_ = status.ok() ? Failure{} : Failure{path_, status.error, status.code};
  return status.ok();
}

void SerialLink::SendCommandFrame(const CommandFrame& frame) {
  // Without this wait frames would pile up in the kernel faster than the line carries
  // them, and the receiver would lag ever further behind continuous tuning.
  std::optional<int64_t> dueMs;
  if (lastFrameMs_) {
    dueMs = *lastFrameMs_ + kFrameMs;
    clock_.sleepUntilMs(*dueMs);
  }
  ++framesAsked_;
  if (waiting_) lose({path_, kLineStalled});
  waiting_ = frame;
  waitBrieflyForQueue();
  handOver();
  // Back to back, the next frame is due a frame time after this one was due, not after
  // it went: late wake-ups would otherwise add up and slow a run below the line's rate.
  const int64_t now = clock_.monotonicMs();
  lastFrameMs_ = dueMs && now - *dueMs < kFrameMs ? *dueMs : now;
}

void SerialLink::waitBrieflyForQueue() {
  if (!unfinished_.empty() || !device_.isOpen()) return;
  const int64_t until = clock_.monotonicMs() + kQueueGraceMs;
  while (device_.outputQueueBytes() > 0 && clock_.monotonicMs() < until)
    clock_.sleepUntilMs(clock_.monotonicMs() + 1);
}

void SerialLink::resume() {
  if (!frameWaiting() || (resumeDueMs_ && clock_.monotonicMs() < *resumeDueMs_)) return;
  handOver();
}

std::optional<int64_t> SerialLink::resumeDueMs() const {
  if (!frameWaiting()) return std::nullopt;
  return resumeDueMs_.value_or(clock_.monotonicMs());
}

void SerialLink::handOver() {
  if (!unfinished_.empty() && !writeUnfinished()) return;
  if (!waiting_) return;
  if (!ensureOpen()) {
    waiting_.reset();
    waitingSinceMs_.reset();
    lose(openFailure_);
    return;
  }
  if (device_.outputQueueBytes() > 0) {
    const int64_t now = clock_.monotonicMs();
    if (!queueBusySinceMs_) queueBusySinceMs_ = now;
    if (now - *queueBusySinceMs_ < kQueueWaitMs) {
      waitForLine();
      return;
    }
  }
  queueBusySinceMs_.reset();
  const platform::WriteResult result = device_.write(waiting_->bytes);
  if (result.ok() && result.written == 0) {
    waitForLine();  // not begun: a newer frame may still replace it
    return;
  }
  const size_t taken = std::min(result.written, waiting_->bytes.size());
  unfinished_.assign(waiting_->bytes.begin() + static_cast<long>(taken), waiting_->bytes.end());
  waiting_.reset();
  (void)settle(result);
}

bool SerialLink::writeUnfinished() {
  const platform::WriteResult result = device_.write(unfinished_);
  const size_t taken = std::min(result.written, unfinished_.size());
  unfinished_.erase(unfinished_.begin(), unfinished_.begin() + static_cast<long>(taken));
  return settle(result);
}

bool SerialLink::settle(const platform::WriteResult& result) {
  if (!result.ok()) {
    unfinished_.clear();
    if (!waiting_) waitingSinceMs_.reset();
    lose({path_, result.error, result.code});
    device_.close();
    return false;
  }
  if (!unfinished_.empty()) {
    waitForLine();
    return false;
  }
  retryMs_ = kFrameMs;
  resumeDueMs_.reset();
  waitingSinceMs_.reset();
  standing_ = {};
  return true;
}

void SerialLink::waitForLine() {
  if (!waitingSinceMs_) waitingSinceMs_ = clock_.monotonicMs();
  resumeDueMs_ = clock_.monotonicMs() + retryMs_;
  retryMs_ = std::min(2 * retryMs_, kLongestRetryMs);
}

void SerialLink::lose(Failure why) {
  ++framesLost_;
  standing_ = why;
  latestFailure_ = std::move(why);
}

LinkState SerialLink::linkState() const {
  LinkState state{portIndex_, path_, standing_.reason, standing_.code};
  if (state.failing()) return state;
  if (frameWaiting() && waitingSinceMs_ &&
      clock_.monotonicMs() - *waitingSinceMs_ >= kStallShownMs) {
    state.reason = kLineStalled;
  }
  return state;
}

std::string SerialLink::portPath(uint16_t portIndex) const {
  return portIndex < ports_.size() ? ports_[portIndex] : std::string();
}

std::string SerialLink::failureReport() const {
  const int64_t notSent = framesLost_ + (frameWaiting() ? 1 : 0);
  if (notSent == 0) return "";
  const Failure why = frameWaiting() ? Failure{path_, kLineStalled} : latestFailure_;
  return (why.device.empty() ? "" : why.device + ": ") + std::to_string(notSent) + " of " +
         std::to_string(framesAsked_) + " frames not sent (" + why.reason + ")";
}

}  // namespace pr2250
