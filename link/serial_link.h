// SerialLink: the COM port the receiver hangs on and the sending of command frames
// to it, paced to the speed of the line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/command_frame.h"
#include "platform/serial/serial_device.h"
#include "platform/system/clock.h"

namespace pr2250 {

// UART base address by port index (COM1..COM4).
inline constexpr std::array<uint16_t, 4> PortBaseTable{0x3F8, 0x2F8, 0x3E8, 0x2E8};

// Operating-system device path by port index (COM1..COM4).
using ComPortMap = std::array<std::string, 4>;
ComPortMap defaultComPorts();  // /dev/ttyS0 .. /dev/ttyS3

// The receiver's line: 4800 bit/s, 8 data bits, odd parity, 2 stop bits.
inline constexpr platform::LineSettings kReceiverLine{4800, 8, platform::Parity::kOdd, 2};

// Time a frame occupies the line: 8 bytes of 12 bit times at 4800 bit/s.
inline constexpr int64_t kFrameMs = 20;

class SerialLink {
 public:
  // Borrows `clock` and `device`, which must outlive the link.
  SerialLink(platform::Clock& clock, platform::SerialDevice& device,
             ComPortMap ports = defaultComPorts());

  // Selects COM1..COM4 (0..3) and opens its device; the device already open stays
  // open and only has its line set again. A failure is remembered, not reported.
  // Any other index changes nothing.
  void InitSerialPort(uint16_t portIndex);

  // Sends the 8 bytes in order, once the previous frame has had time to leave the line
  // (the first frame after a pause goes at once). A closed port is reopened first; a
  // failed write closes it so that the next frame reopens it. Never blocks for long.
  void SendCommandFrame(const CommandFrame& frame);

  // The selected port's UART base address; 0 before a port was selected.
  uint16_t uartBase() const { return uartBase_; }
  std::optional<uint16_t> portIndex() const { return portIndex_; }
  // The selected port's device path; empty before a port was selected.
  const std::string& devicePath() const { return path_; }

  // Empty when every frame went out and the port could be opened; otherwise one line
  // naming the device and the latest reason, e.g. "/dev/ttyS2: Permission denied".
  std::string failureReport() const;

 private:
  bool ensureOpen();
  void waitForQueueToDrain();

  platform::Clock& clock_;
  platform::SerialDevice& device_;
  ComPortMap ports_;
  std::optional<uint16_t> portIndex_;
  uint16_t uartBase_ = 0;
  std::string path_;
  std::optional<int64_t> lastHandOverMs_;  // when the previous frame was handed over
  std::string openFailure_;                // why the port is closed, if it is
  std::string frameFailure_;               // why the latest lost frame was lost
};

}  // namespace pr2250
