// SPDX-License-Identifier: GPL-3.0-or-later
// The recording serial device used by tests.
#include "platform/serial/fake_serial_device.h"

#include <algorithm>
#include <cerrno>

namespace platform {

// A refused reopen leaves the device closed even if it was open before, with the path and settings
// still recorded.
SerialStatus FakeSerialDevice::open(const std::string& path, const LineSettings& settings) {
  open_ = false;
  openAttempts_.push_back(path);
  settings_ = settings;
  if (!openError_.empty()) return {openError_, openCode_};
  open_ = true;
  return {};
}

SerialStatus FakeSerialDevice::configure(const LineSettings& settings) {
  ++configures_;
  settings_ = settings;
  if (!open_) return {"Bad file descriptor", EBADF};
  // Unlike a refused open, this failure leaves the device open.
  if (!openError_.empty()) return {openError_, openCode_};
  return {};
}

WriteResult FakeSerialDevice::write(std::span<const uint8_t> bytes) {
  if (!open_) return {0, "Bad file descriptor", EBADF};
  if (!writeError_.empty()) return {0, writeError_, writeCode_};
  // With room for 5, a write of 8 takes 5 and leaves 0; the next takes none and returns before
  // anything is recorded.
  const size_t taken = room_ ? std::min(*room_, bytes.size()) : bytes.size();
  if (room_) *room_ -= taken;
  if (taken == 0) return {};
  written_.insert(written_.end(), bytes.begin(), bytes.begin() + static_cast<long>(taken));
  writes_.emplace_back(bytes.begin(), bytes.begin() + static_cast<long>(taken));
  if (!draining_) undrained_ += static_cast<int>(taken);
  return {taken, ""};
}

int FakeSerialDevice::outputQueueBytes() const {
  if (!open_) return 0;
  // Reads of a closed device are not counted.
  ++queueReads_;
  // heldBytes_ starts at 0, so a null clock adds nothing until holdOutputQueue() is called.
  const bool held = clock_ == nullptr || clock_->monotonicMs() < heldUntilMs_;
  return undrained_ + (held ? heldBytes_ : 0);
}

}  // namespace platform
