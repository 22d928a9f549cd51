// SPDX-License-Identifier: GPL-3.0-or-later
// SerialLink: the COM port the receiver hangs on and the sending of command frames
// to it, paced to the speed of the line and never held up by a line that stalls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/command_frame.h"
#include "platform/serial/serial_device.h"
#include "platform/system/clock.h"

namespace pr2250 {

// Operating-system device path by port index (COM1..COM4).
using ComPortMap = std::array<std::string, 4>;
ComPortMap defaultComPorts();  // /dev/ttyS0 .. /dev/ttyS3

// The receiver's line: 4800 bit/s, 8 data bits, odd parity, 2 stop bits.
inline constexpr platform::LineSettings kReceiverLine{4800, 8, platform::Parity::kOdd, 2};

// Time a frame occupies the line: 8 bytes of 12 bit times at 4800 bit/s.
inline constexpr int64_t kFrameMs = 20;

// The reason given for frames a line did not take.
inline constexpr const char* kLineStalled = "line stalled";
// The reason given when no COM port was selected.
inline constexpr const char* kNoPortSelected = "no serial port selected";

// A frame that has waited this long for a line that takes nothing, or for a device queue
// that holds our bytes and does not shrink, makes the line count as stalled on the
// operator's screen.
inline constexpr int64_t kStallShownMs = 1000;

// A selected device that could not be opened, or failed, is tried again this often, so
// that an adapter plugged in later is found without waiting for a key.
inline constexpr int64_t kDeviceWatchMs = 1000;

// How the link stands now, as the operator's screen tells it.
struct LinkState {
  std::optional<uint16_t> portIndex;  // COM1..COM4 as 0..3; none before a selection
  std::string device;                 // the selected port's device path
  // Why frames do not reach the line: empty while they go out. Set by a frame that was
  // lost, a device that cannot be opened, or a frame that waited kStallShownMs for the
  // line; cleared when a frame goes out whole, or another device opens.
  std::string reason;  // the device's own words (kLineStalled for a stall)
  int code = 0;        // the system's error number behind `reason`, 0 when none
  bool failing() const { return !reason.empty(); }
};

class SerialLink {
 public:
  // Borrows `clock` and `device`, which must outlive the link.
  SerialLink(platform::Clock& clock, platform::SerialDevice& device,
             ComPortMap ports = defaultComPorts());

  // Selects COM1..COM4 (0..3) and opens its device; the device already open stays
  // open and only has its line set again. A failure is remembered for the next frame,
  // not reported. Any other index changes nothing.
  void InitSerialPort(uint16_t portIndex);

  // Hands the 8 bytes to the line in order once the frame is due: a frame time after the
  // previous frame was due, and the device's queue empty or a few milliseconds later.
  // Never waits: a frame asked sooner waits in the link until resume() at resumeDueMs(),
  // and a newer one replaces it uncounted, since every frame carries the receiver's
  // whole setting. A closed port is reopened first; a failed write closes it, so that
  // the next frame reopens it. A line that takes nothing yet keeps the frame until
  // resume() finds it moving; a newer frame replaces it, counted as not sent. A frame
  // the line took a part of is always finished before the next one starts.
  void SendCommandFrame(const CommandFrame& frame);

  // Hands over what waits, as far as its time and the line let. Never waits; does
  // nothing before resumeDueMs().
  void resume();
  // When resume() should run next (monotonic ms); none while nothing waits.
  std::optional<int64_t> resumeDueMs() const;

  // Tries the selected device again when it is closed for a failure and its time came (every
  // kDeviceWatchMs). Never waits.
  void watchDevice();
  // When watchDevice() should run next; none while the device is open or no port selected.
  std::optional<int64_t> deviceWatchDueMs() const;
  // True once after watchDevice() opened a device that had been missing or failed: the
  // receiver behind it has not had the current setting yet.
  bool takeDeviceAppeared();
  bool frameWaiting() const { return waiting_.has_value() || !unfinished_.empty(); }
  // When the newest frame, asked before its time, is due; none when no frame waits for
  // its time (it went, or waits only for the line).
  std::optional<int64_t> frameDueMs() const { return turnDueMs_; }
  // For the end of a session: waits out the time of a frame still waiting for it and for
  // the device's queue, and hands it over. Does not wait for a line that refuses bytes.
  void flush();

  std::optional<uint16_t> portIndex() const { return portIndex_; }
  // The selected port's device path; empty before a port was selected.
  const std::string& devicePath() const { return path_; }

  LinkState linkState() const;
  // The device path of COM1..COM4 (0..3); empty for any other index.
  std::string portPath(uint16_t portIndex) const;

  // Empty when every frame asked for went out (or none was asked for); otherwise
  // "DEVICE: N of M frames not sent (REASON)" with the device and the reason of the
  // latest failure, a frame still waiting for a line that refused bytes counting as not
  // sent. A frame replaced before it was due counts nowhere.
  std::string failureReport() const;

 private:
  // Why a frame was not sent: the device (empty when no port was selected) and reason.
  struct Failure {
    std::string device;
    std::string reason;
    int code = 0;  // the system's error number, 0 when none
  };

  // Opens the selected port's device if it is closed; false, with `openFailure_` set,
  // when it cannot be opened.
  bool ensureOpen();
  // The waiting frame is due: the pace moves on and the frame goes if the line lets it.
  void takeTurn();
  // A newer frame takes the waiting one's place.
  void replaceWaiting();
  // Goes on with the unfinished frame, then the waiting one, as far as the line lets.
  void handOver();
  // Writes what is left of the unfinished frame; true once all of it went out.
  bool writeUnfinished();
  // After a write of the unfinished frame: true once all of it went out; a failure
  // loses the frame and closes the device, a stall schedules the next try.
  bool settle(const platform::WriteResult& result);
  void lose(Failure why);
  // The rest of a frame begun on the device now closing can go nowhere else: it is lost.
  void dropUnfinished();
  // The line took nothing or not all: try again a little later, then less often.
  void waitForLine();
  // Notes a reading of the device's queue; false once our bytes have stayed in it,
  // unshrunk, for kStallShownMs: the line does not move.
  bool queueMoves(int queuedBytes);
  // Whether a frame handed over now reads the device's queue: while nothing is known of
  // it, while it held bytes, while the previous frame may still be on the line, and
  // every kQueueCheckMs besides.
  bool queueReadDue(int64_t now) const;
  // The device closed for a failure: watch for it to come back.
  void watchFromNow();

  platform::Clock& clock_;
  platform::SerialDevice& device_;
  ComPortMap ports_;
  std::optional<uint16_t> portIndex_;
  std::string path_;
  Failure openFailure_;                      // why the port is closed, if it is
  std::optional<int64_t> lastFrameMs_;       // when the previous frame was due
  std::optional<CommandFrame> waiting_;      // the newest frame, not yet begun
  std::optional<int64_t> turnDueMs_;         // when waiting_ is due, until it had its turn
  bool lineRefused_ = false;                 // the latest write took less than it was given
  std::vector<uint8_t> unfinished_;          // the rest of a frame the line took a part of
  std::optional<int64_t> queueBusySinceMs_;  // since when a frame waits for the queue
  std::optional<int64_t> resumeDueMs_;       // when a waiting frame is tried again
  int64_t retryMs_ = kFrameMs;               // the next pause between tries
  int64_t framesAsked_ = 0;
  int64_t framesLost_ = 0;
  Failure latestFailure_;  // of the latest frame lost
  // Why frames have not gone out since the last one that did; empty reason: none.
  Failure standing_;
  std::optional<int64_t> waitingSinceMs_;   // since when a frame waits for the line
  std::optional<int> lastQueueBytes_;       // the device queue's latest reading
  std::optional<int64_t> lastQueueReadMs_;  // and when it was taken
  std::optional<int64_t> lastWrittenMs_;    // when the device last took bytes
  // Since when the queue holds more than it did, without having shrunk since.
  std::optional<int64_t> queueGrewAtMs_;
  std::optional<int64_t> watchDueMs_;  // when the closed device is tried again
  bool deviceAppeared_ = false;
};

}  // namespace pr2250
