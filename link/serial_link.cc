// SPDX-License-Identifier: GPL-3.0-or-later
// Port selection, reopening and pacing of the command frames; a frame that is not due
// yet, or that the line cannot take yet, waits, replaced by any newer one.
#include "link/serial_link.h"

#include <algorithm>
#include <utility>

namespace pr2250 {
namespace {

// After its frame time the previous frame may still hold the last byte or two in the
// device's queue: a new frame looks again every millisecond this long for them before
// it waits like a frame for a stalled line.
constexpr int64_t kQueueGraceMs = 4;
// A frame waits at most this long for the device's queue to empty, then goes anyway,
// for drivers whose queue never reads empty.
constexpr int64_t kQueueWaitMs = 100;
// Tries at a stalled line start one frame time apart and slow down to this.
constexpr int64_t kLongestRetryMs = 250;
// Frames far enough apart that a moving line has sent the previous one read the device's
// queue only this often: often enough to see a line that stopped, without asking the
// kernel for every frame.
constexpr int64_t kQueueCheckMs = 500;

}  // namespace

ComPortMap defaultComPorts() { return {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}; }

SerialLink::SerialLink(platform::Clock& clock, platform::SerialDevice& device, ComPortMap ports)
    : clock_(clock), device_(device), ports_(std::move(ports)) {}

void SerialLink::InitSerialPort(uint16_t portIndex) {
  if (portIndex >= ports_.size()) return;
  portIndex_ = portIndex;
  if (device_.isOpen() && ports_[portIndex] == path_) {
    // The same device stays open: only its line is set again.
    const platform::SerialStatus status = device_.configure(kReceiverLine);
    openFailure_ = status.ok() ? Failure{} : Failure{path_, status.error, status.code};
    if (!status.ok()) {
      dropUnfinished();
      device_.close();
      standing_ = openFailure_;
      watchFromNow();
    }
  } else {
    dropUnfinished();
    lineRefused_ = false;
    path_ = ports_[portIndex];
    device_.close();
    openFailure_ = {};
    watchDueMs_.reset();
    lastQueueBytes_.reset();
    queueGrewAtMs_.reset();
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
  if (status.ok()) {
    watchDueMs_.reset();
    lastQueueBytes_.reset();  // a device opened afresh tells nothing yet
  } else {
    watchFromNow();
  }
  return status.ok();
}

void SerialLink::watchFromNow() { watchDueMs_ = clock_.monotonicMs() + kDeviceWatchMs; }

void SerialLink::watchDevice() {
  if (!watchDueMs_ || clock_.monotonicMs() < *watchDueMs_ || device_.isOpen()) return;
  if (!ensureOpen()) return;
  // The device is back: what kept frames from it no longer stands.
  standing_ = {};
  deviceAppeared_ = true;
}

std::optional<int64_t> SerialLink::deviceWatchDueMs() const {
  if (device_.isOpen()) return std::nullopt;
  return watchDueMs_;
}

bool SerialLink::takeDeviceAppeared() { return std::exchange(deviceAppeared_, false); }

bool SerialLink::queueReadDue(int64_t now) const {
  if (!lastQueueBytes_ || *lastQueueBytes_ > 0) return true;
  if (lastWrittenMs_ && now - *lastWrittenMs_ < kFrameMs + kQueueGraceMs) return true;
  return !lastQueueReadMs_ || now - *lastQueueReadMs_ >= kQueueCheckMs;
}

bool SerialLink::queueMoves(int queuedBytes) {
  const int64_t now = clock_.monotonicMs();
  // After a pause the earlier readings tell nothing of how the line moves now.
  if (lastQueueReadMs_ && now - *lastQueueReadMs_ > kQueueWaitMs + kLongestRetryMs) {
    lastQueueBytes_.reset();
    queueGrewAtMs_.reset();
  }
  lastQueueReadMs_ = now;
  if (queuedBytes == 0 || (lastQueueBytes_ && queuedBytes < *lastQueueBytes_)) {
    queueGrewAtMs_.reset();
  } else if (lastQueueBytes_ && queuedBytes > *lastQueueBytes_ && !queueGrewAtMs_) {
    queueGrewAtMs_ = now;
  }
  lastQueueBytes_ = queuedBytes;
  return !queueGrewAtMs_ || now - *queueGrewAtMs_ < kStallShownMs;
}

void SerialLink::SendCommandFrame(const CommandFrame& frame) {
  ++framesAsked_;
  if (waiting_) replaceWaiting();
  waiting_ = frame;
  // Frames handed over faster than the line carries them would pile up in the kernel,
  // and the receiver would lag ever further behind continuous tuning.
  const int64_t now = clock_.monotonicMs();
  if (lastFrameMs_ && now < *lastFrameMs_ + kFrameMs) {
    turnDueMs_ = *lastFrameMs_ + kFrameMs;
    return;
  }
  takeTurn();
}

void SerialLink::replaceWaiting() {
  if (lineRefused_) {
    lose({path_, kLineStalled});
  } else {
    --framesAsked_;  // never due: as if it had not been asked for
  }
}

void SerialLink::takeTurn() {
  const int64_t now = clock_.monotonicMs();
  // Back to back, the next frame is due a frame time after this one was due, not after
  // it went: late wake-ups would otherwise add up and slow a run below the line's rate.
  if (lastFrameMs_ && now - (*lastFrameMs_ + kFrameMs) < kFrameMs) {
    lastFrameMs_ = *lastFrameMs_ + kFrameMs;
  } else {
    lastFrameMs_ = now;
  }
  turnDueMs_.reset();
  handOver();
}

void SerialLink::resume() {
  if (!frameWaiting()) return;
  const int64_t now = clock_.monotonicMs();
  if (turnDueMs_ && now >= *turnDueMs_) {
    takeTurn();
    return;
  }
  if (resumeDueMs_ && now < *resumeDueMs_) return;
  handOver();
}

std::optional<int64_t> SerialLink::resumeDueMs() const {
  if (!frameWaiting()) return std::nullopt;
  if (turnDueMs_ && unfinished_.empty()) return turnDueMs_;
  const int64_t retry = resumeDueMs_.value_or(clock_.monotonicMs());
  return turnDueMs_ ? std::min(retry, *turnDueMs_) : retry;
}

void SerialLink::flush() {
  const int64_t until = clock_.monotonicMs() + kFrameMs + kQueueWaitMs + kLongestRetryMs;
  while (const std::optional<int64_t> due = resumeDueMs()) {
    if (lineRefused_ || *due > until) return;
    clock_.sleepUntilMs(*due);
    resume();
  }
}

void SerialLink::handOver() {
  if (!unfinished_.empty() && !writeUnfinished()) return;
  if (!waiting_ || turnDueMs_) return;
  if (!ensureOpen()) {
    waiting_.reset();
    waitingSinceMs_.reset();
    lose(openFailure_);
    return;
  }
  // Unread, the queue counts as empty: the previous frame went long enough ago, and the
  // latest reading found the line moving.
  const int64_t now = clock_.monotonicMs();
  const bool read = queueReadDue(now);
  const int queued = read ? device_.outputQueueBytes() : 0;
  if (read && !queueMoves(queued)) {
    // Our bytes stay in the queue: a frame pushed after them would only wait there too.
    lineRefused_ = true;
    waitForLine();
    return;
  }
  if (queued > 0) {
    if (!queueBusySinceMs_) queueBusySinceMs_ = now;
    const int64_t busyMs = now - *queueBusySinceMs_;
    if (busyMs < kQueueGraceMs) {
      resumeDueMs_ = now + 1;
      return;
    }
    if (busyMs < kQueueWaitMs) {
      waitForLine();
      return;
    }
  }
  queueBusySinceMs_.reset();
  const platform::WriteResult result = device_.write(waiting_->bytes);
  if (result.ok() && result.written == 0) {
    lineRefused_ = true;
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
  if (result.written > 0) lastWrittenMs_ = clock_.monotonicMs();
  if (!result.ok()) {
    unfinished_.clear();
    if (!waiting_) waitingSinceMs_.reset();
    lineRefused_ = false;
    lose({path_, result.error, result.code});
    device_.close();
    watchFromNow();
    return false;
  }
  if (!unfinished_.empty()) {
    lineRefused_ = true;
    waitForLine();
    return false;
  }
  lineRefused_ = false;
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
  const int64_t now = clock_.monotonicMs();
  const bool lineWait = waitingSinceMs_ && now - *waitingSinceMs_ >= kStallShownMs;
  const bool queueStuck = queueGrewAtMs_ && now - *queueGrewAtMs_ >= kStallShownMs;
  if (frameWaiting() && (lineWait || queueStuck)) state.reason = kLineStalled;
  return state;
}

std::string SerialLink::portPath(uint16_t portIndex) const {
  return portIndex < ports_.size() ? ports_[portIndex] : std::string();
}

std::string SerialLink::failureReport() const {
  const bool refusedWaiting = !unfinished_.empty() || (waiting_ && lineRefused_);
  const int64_t notSent = framesLost_ + (refusedWaiting ? 1 : 0);
  if (notSent == 0) return "";
  const Failure why = refusedWaiting ? Failure{path_, kLineStalled} : latestFailure_;
  return (why.device.empty() ? "" : why.device + ": ") + std::to_string(notSent) + " of " +
         std::to_string(framesAsked_) + " frames not sent (" + why.reason + ")";
}

}  // namespace pr2250
