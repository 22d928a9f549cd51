// The serial line as the program sees it: open a device with line settings, write
// bytes within a bounded time, and tell how many bytes still wait to go out.
#pragma once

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
  bool ok() const { return error.empty(); }
};

// The reason given for a write that could not finish in time.
inline constexpr const char* kWriteTimedOut = "write timed out";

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
  // Hands all of `bytes` to the device, or gives up after about a second. The device
  // stays open either way; a failure leaves an unknown part of `bytes` written.
  virtual SerialStatus write(std::span<const uint8_t> bytes) = 0;
  // Bytes handed over but not yet sent on the line; 0 when closed or unknown.
  virtual int outputQueueBytes() const = 0;
};

}  // namespace platform
