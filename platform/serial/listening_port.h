// SPDX-License-Identifier: GPL-3.0-or-later
// The receiving end of a serial line, for a program that plays the device at the far
// end: a pseudo-terminal pair whose slave a sender opens as its serial device, or a
// real serial device. Either is set raw to the given line settings with its receiver
// on, and read without blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/serial/serial_device.h"

namespace platform {

// The outcome of one read: bytes, nothing waiting, or an error that ends reading.
struct ReadResult {
  size_t count = 0;
  std::string error;  // empty unless the port failed, e.g. "Input/output error"
};

class ListeningPort {
 public:
  // A new pseudo-terminal pair; senders open path(). The slave side stays open in
  // this object too, so a sender may close and reopen it at will. nullptr and
  // `error` set on failure.
  [[nodiscard]] static std::unique_ptr<ListeningPort> openPseudoTerminal(
      const LineSettings& settings, std::string& error);
  // The serial device at `path`, opened without waiting for carrier. Bytes that were
  // waiting before are dropped; bytes with a parity or framing error are discarded.
  [[nodiscard]] static std::unique_ptr<ListeningPort> openDevice(const std::string& path,
                                                                 const LineSettings& settings,
                                                                 std::string& error);
  ~ListeningPort();
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;

  // What a sender opens: the slave's name (/dev/pts/N) or the device's path.
  const std::string& path() const { return path_; }
  // Readable (poll POLLIN) when bytes wait.
  int fd() const { return fd_; }
  // Takes the bytes that wait, up to buffer.size(); never blocks.
  [[nodiscard]] ReadResult read(std::span<uint8_t> buffer);

 private:
  ListeningPort(int fd, int slaveKeeper, std::string path)
      : fd_(fd), slaveKeeper_(slaveKeeper), path_(std::move(path)) {}

  int fd_;
  int slaveKeeper_;  // the pseudo-terminal's slave, or -1
  std::string path_;
};

}  // namespace platform
