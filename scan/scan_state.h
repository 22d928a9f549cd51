// SPDX-License-Identifier: GPL-3.0-or-later
// ScanState: what the scan keeps beyond one scan dialog. The application owns the one
// of the run; the scan dialog, its mode list and the database dialog borrow it.
#pragma once

#include <cstdint>
#include <set>

#include "scan/audio_squelch.h"
#include "scan/scan_entry_key.h"

namespace pr2250 {

struct ScanState {
  // True after a start that flagged entries: the scan can be resumed. False at start-up,
  // when a start begins, when a mark changes or all are cleared, and when the scan dialog
  // is left.
  bool ScanActive = false;
  // The dwell time the scan dialog showed when it last closed (1 to 15 seconds): the next
  // one opens with it, and the console keeps it from one run to the next.
  int16_t lastDwellTime = 1;
  // The signal settings the scan dialog showed when it last closed; the next one opens
  // with them and the console keeps them from one run to the next.
  AudioScanSettings lastAudioSettings;
  // The entries locked out of the scan: the scan skips them until the marks are cleared.
  std::set<ScanEntryKey> lockouts;
  // The squelch of the run, when the console captures audio; null otherwise. Borrowed.
  AudioSquelch* squelch = nullptr;
};

}  // namespace pr2250
