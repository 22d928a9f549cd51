// SPDX-License-Identifier: GPL-3.0-or-later
// The serial device of the operating system (a termios terminal device such as
// /dev/ttyS0 or /dev/ttyUSB0), set raw, without flow control, written without blocking.
#pragma once

#include <termios.h>

#include "platform/serial/serial_device.h"

namespace platform {

// Fills `t` (as read by tcgetattr) with raw mode, the given speed, character size,
// parity and stop bits, no RTS/CTS or XON/XOFF flow control, modem lines ignored,
// receiver off. Returns false, `t` then half set, for settings it cannot express.
[[nodiscard]] bool makeTermios(const LineSettings& settings, termios& t);

// True when `t` (as read back with tcgetattr) holds what a line of `settings` needs:
// the speed, character size and stop bits, raw output, no flow control, modem lines
// ignored, and the parity unless the device keeps none (a pseudo-terminal drops it).
[[nodiscard]] bool lineHolds(const LineSettings& settings, const termios& t);

// Never opens the terminal the process runs on (see isOwnTerminal).
class RealSerialDevice : public SerialDevice {
 public:
  RealSerialDevice() = default;
  ~RealSerialDevice() override { close(); }
  RealSerialDevice(const RealSerialDevice&) = delete;
  RealSerialDevice& operator=(const RealSerialDevice&) = delete;

  SerialStatus open(const std::string& path, const LineSettings& settings) override;
  SerialStatus configure(const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  WriteResult write(std::span<const uint8_t> bytes) override;
  int outputQueueBytes() const override;

 private:
  int fd_ = -1;  // open in non-blocking mode, or -1
};

}  // namespace platform
