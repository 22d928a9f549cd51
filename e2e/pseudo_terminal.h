// SPDX-License-Identifier: GPL-3.0-or-later
// A pseudo-terminal standing in for the receiver's serial line: the console opens
// the slave as its COM port, the test reads the frames off the master.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  // Bytes that arrived within the time limit (returns early once `atLeast` came).
  std::vector<uint8_t> read(std::chrono::milliseconds limit, size_t atLeast = SIZE_MAX);
  // The line settings as the slave has them now.
  termios settings() const;
  // Fills the line's buffer towards the master, as a far end that stopped reading:
  // after it the console's writes find no room. Returns the bytes it wrote (zeros),
  // which the next read() returns first.
  size_t fill();

 private:
  int master_ = -1;
  int slaveKeeper_ = -1;  // keeps the line up while the console reopens it
  std::string slavePath_;
};

}  // namespace e2e
