// SPDX-License-Identifier: GPL-3.0-or-later
// The console's notices for the status line: how the receiver link stands and where a
// scan is. Their texts are tables here, in English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/status_board.h"
#include "link/serial_link.h"

namespace pr2250 {

// The operator's words for why frames do not reach the receiver: "no such device",
// "permission denied (dialout group?)", "line stalled"; a reason without words of its
// own is the device's, its first letter small.
std::string linkReasonText(const LinkState& state);

// "COM3 /dev/ttyUSB0" while frames go out (quiet), "COM3 /dev/ttyUSB0: no such device"
// when they do not (attention). Short of room the path is cut from the left with "..",
// then left out, then the reason is cut. None before a port was selected.
std::optional<NoticeOffer> linkNotice(const LinkState& state);

// What the squelch of a scan that listens to the receiver's audio tells.
struct AudioReport {
  bool lost = false;       // the sound device went away: the scan steps by the dwell time
  std::string lostReason;  // why, in a few words
  std::optional<double> aboveFloorDb;  // the latest block's level above the floor
  double marginDb = 6;
  bool stopOnSignal = true;
  bool held = false;    // a signal keeps the scan on the entry
  int heldSeconds = 0;  // while held: whole seconds since the signal was first heard
  std::string logOff;   // why the heard log writes nothing, in a few words; empty while it does
  // Why the latest recording could not be made or was cut short; empty while all goes well.
  std::string recordingFailed;
};

// Where a scan stands, as the status line tells it.
struct ScanReport {
  bool paused = false;
  int held = 0;   // the held entry's place among the scanned ones, from 1; 0: none yet
  int count = 0;  // how many entries the scan visits
  std::optional<int32_t> frequency;  // of the held entry, in hertz
  std::string mode;                  // of the held entry
};

// The level bar: kLevelCells cells of 2 dB from the floor up, the threshold mark
// (\xB3) placed before the cell where the margin begins: "\xDB\xDB\xDB\xB3\xDB\xFA...".
inline constexpr int kLevelCells = 10;
std::string levelBar(std::optional<double> aboveFloorDb, double marginDb);

// "SCAN 3/12 8.456.500 FAX  Space=pause \x18\x19=reverse Esc=stop", or "SCAN paused 3/12
// ..." while paused; short of room the key hints go first (reversing first of them), then
// the mode, then the frequency. With audio the level bar and "held 12 s" or "listening" follow
// the mode, and "L=lock out" joins the hints; a lost device reads "audio lost (why): dwell
// stepping".
NoticeOffer scanNotice(const ScanReport& report,
                       const std::optional<AudioReport>& audio = std::nullopt);

// "FREQLIST.NDX rebuilt from the records" (attention): the index was lost, as after a run
// that did not end normally, and was built again from LISTFREQ.HRD at this start. Short
// of room the words after "rebuilt" go first.
NoticeOffer rebuiltIndexNotice();

}  // namespace pr2250
