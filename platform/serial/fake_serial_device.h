// SPDX-License-Identifier: GPL-3.0-or-later
// A serial device for tests: keeps every byte written and every open asked for, and
// can be told to refuse opening, to fail writes, to take only some bytes or none (a
// stalled line), or to hold a full queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/serial_device.h"
#include "platform/system/clock.h"

namespace platform {

class FakeSerialDevice : public SerialDevice {
 public:
  // `clock` (optional, must outlive the device) times holdOutputQueue().
  explicit FakeSerialDevice(const Clock* clock = nullptr) : clock_(clock) {}

  SerialStatus open(const std::string& path, const LineSettings& settings) override;
  SerialStatus configure(const LineSettings& settings) override;
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  WriteResult write(std::span<const uint8_t> bytes) override;
  int outputQueueBytes() const override;

  // Every later open and configure fails with `reason` (e.g. "Permission denied") and
  // the system's error number `code`; "" allows them.
  void refuseOpen(std::string reason, int code = 0) {
    openError_ = std::move(reason);
    openCode_ = code;
  }
  // Every later write fails with `reason` and `code` and writes nothing; "" lets writes
  // through.
  void failWrites(std::string reason, int code = 0) {
    writeError_ = std::move(reason);
    writeCode_ = code;
  }
  // The line takes `bytes` more and then nothing, as a line that stopped moving.
  void takeOnly(size_t bytes) { room_ = bytes; }
  void stallWrites() { room_ = 0; }
  // The line takes everything again.
  void resumeWrites() { room_.reset(); }
  // The output queue reports `bytes` until the clock reaches `untilMs` (forever
  // without a clock).
  void holdOutputQueue(int bytes, int64_t untilMs) {
    heldBytes_ = bytes;
    heldUntilMs_ = untilMs;
  }

  // From now on every byte written stays in the output queue, as on a line that stopped
  // moving while the driver still takes bytes.
  void stopDraining() { draining_ = false; }
  // The queue empties and drains again: the line moves.
  void drainQueue() {
    draining_ = true;
    undrained_ = 0;
  }

  // Bytes of every successful write, in order.
  const std::vector<uint8_t>& written() const { return written_; }
  // One entry per write call that took bytes: the bytes it took.
  const std::vector<std::vector<uint8_t>>& writes() const { return writes_; }
  // Paths of every open asked for, successful or not.
  const std::vector<std::string>& openAttempts() const { return openAttempts_; }
  // Settings of the last open or configure asked for.
  const std::optional<LineSettings>& settings() const { return settings_; }
  // How many times configure was asked for.
  int configures() const { return configures_; }
  // How many times the output queue was read.
  int queueReads() const { return queueReads_; }

 private:
  const Clock* clock_;
  bool open_ = false;
  std::string openError_;
  int openCode_ = 0;
  std::string writeError_;
  int writeCode_ = 0;
  std::optional<size_t> room_;  // bytes the line still takes; none: no limit
  bool draining_ = true;
  int undrained_ = 0;  // bytes written since the queue stopped draining
  int heldBytes_ = 0;
  int64_t heldUntilMs_ = 0;
  std::vector<uint8_t> written_;
  std::vector<std::vector<uint8_t>> writes_;
  std::vector<std::string> openAttempts_;
  std::optional<LineSettings> settings_;
  int configures_ = 0;
  mutable int queueReads_ = 0;
};

}  // namespace platform
