// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line as the program sees it: open a device with line settings, hand it
// bytes without ever waiting, and tell how many bytes still wait to go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

enum class Parity { kNone, kOdd, kEven };

struct LineSettings {
  int bitsPerSecond = 9600;
  int dataBits = 8;
  Parity parity = Parity::kNone;
  int stopBits = 1;
  friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// Result of a device operation: empty error means success.
struct [[nodiscard]] SerialStatus {
  std::string error;  // the reason, e.g. "Permission denied"
  int code = 0;       // the system's error number behind it; 0 when it has none
  bool ok() const { return error.empty(); }
};

// Result of a write: how much the device took, and why it failed, if it did.
struct [[nodiscard]] WriteResult {
  size_t written = 0;
  std::string error;  // empty unless the device failed
  int code = 0;       // the system's error number behind it; 0 when it has none
  bool ok() const { return error.empty(); }
};

// One serial device at a time. Transmit only: nothing is ever read.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Closes any open device, then opens `path` and sets it to `settings`. Never hangs
  // on modem lines. On failure the device stays closed.
  virtual SerialStatus open(const std::string& path, const LineSettings& settings) = 0;
  // Sets the open device to `settings` again without closing it. The device stays
  // open on failure too; the caller decides what follows.
  virtual SerialStatus configure(const LineSettings& settings) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Hands the device as much of `bytes` as it takes at once: all, a first part, or
  // nothing while its buffer is full. Never waits. The device stays open on failure.
  virtual WriteResult write(std::span<const uint8_t> bytes) = 0;
  // Bytes handed over but not yet sent on the line; 0 when closed or unknown.
  virtual int outputQueueBytes() const = 0;
};

}  // namespace platform
