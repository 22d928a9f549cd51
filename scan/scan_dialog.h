// SPDX-License-Identifier: GPL-3.0-or-later
// ScanDialog, "SCAN SELECTION": marks transmission modes, flags the database entries
// of the marked modes and runs the scan over them. While the scan runs the dialog is
// hidden but keeps the keyboard: Space pauses and resumes, Up or Down reverses, Esc
// ends it. When the console captures the receiver's audio, the dialog has the signal
// controls below its buttons: the scan then stays on an entry while something is heard
// there, and L locks the held entry out.
#pragma once

#include <cstdint>
#include <string>

#include "database/open_database.h"
#include "panel/spin_input_line.h"
#include "platform/toolkit/cluster.h"
#include "platform/toolkit/dialog.h"
#include "scan/audio_squelch.h"
#include "scan/dwell_time_source.h"
#include "scan/mode_mark_list.h"
#include "scan/scan_commands.h"
#include "scan/scan_state.h"

namespace pr2250 {

// The dwell time and signal settings a run starts from before any kept ones, put into
// `scan`: a scan that listens (`listening`) dwells 2 s, since after the settle time 1 s
// leaves too little audio to tell a weak signal, and hangs 5 s, since fading speech dips
// longer than 3 s.
void UseScanDefaults(ScanState& scan, bool listening);

class ScanDialog : public toolkit::Dialog, public DwellTimeSource {
 public:
  // The texts the dialog shows.
  static constexpr const char* kNothingFound =
      "No frequencies complying with the selected transmission mode(s) found.";

  // `title` is cut to 80 characters. `scanPosition` is the database dialog's, from
  // which its next step searches; it is set to 0 at every start that flags entries.
  // `scan` is the run's scan state, which the dialog opens with and leaves its settings
  // in. `database` is the database dialog, which takes the steps. `db` is the database
  // whose entries of the marked modes are flagged; the mode list shows its catalogue.
  // All are borrowed and must outlive this dialog. Run it modally on the desktop of `app`:
  // the timer broadcasts to it.
  ScanDialog(const toolkit::Rect& bounds, std::string title, OpenDatabase& db,
             int16_t& scanPosition, ScanState& scan, toolkit::View& database,
             toolkit::Application& app);
  // A run ended some other way than Esc or Exit (the session ending) still leaves no
  // scan behind: ScanActive false, the tick off. The dwell time shown becomes the scan
  // state's last dwell time.
  ~ScanDialog() override;

  void handleEvent(toolkit::Event& event) override;

  // Seconds per step, as read from the dwell-time field at the last start or resume.
  int16_t dwellTime() const override { return dwellTime_; }
  bool anyFound() const { return anyFound_; }
  bool forward() const { return forward_; }
  // The scan steps the receiver: its tick is on.
  bool stepping() const { return timerOn_; }
  // A started scan waits for Space to go on.
  bool paused() const { return scan_.ScanActive && !timerOn_; }
  // Steps taken since the scan last started.
  int stepsSinceStart() const { return steps_; }
  ModeMarkList* markList() const { return markList_; }
  // The signal settings the controls show; the scan state's last ones without them.
  AudioScanSettings audioSettings() const;

  // The dialog's bounds in the database window's place: taller when it has the signal
  // controls, which it has when the run listens (`scan` has a squelch).
  static toolkit::Rect standardBounds(const ScanState& scan);

 private:
  // Flags the entries of the marked modes; says so when there are none.
  void MarkEntries();
  void step();
  void pauseOrResume();
  void start();
  void clearSelected();
  void exitScan();
  void startTimer();
  void stopTimer();
  void addSignalControls();
  // The squelch takes the settings the controls show.
  void takeAudioSettings();
  // A tick: a step, unless the squelch holds the entry.
  void tick();
  // The timer's next tick comes at `dueMs` (monotonic), the later ones a dwell time apart.
  void nextTickAt(int64_t dueMs);
  int64_t nowMs() const;
  int64_t dwellMs() const;
  void lockOutHeld();

  OpenDatabase& db_;
  int16_t dwellTime_ = 1;
  bool anyFound_ = false;
  bool forward_ = false;
  ModeMarkList* markList_ = nullptr;
  SpinInputLine* dwellLine_ = nullptr;
  int16_t& scanPosition_;
  ScanState& scan_;
  toolkit::View& database_;
  toolkit::Application& app_;
  bool timerOn_ = false;  // this dialog started the tick and has not stopped it
  toolkit::CheckBoxes* stopOnSignal_ = nullptr;  // the signal controls, with audio only
  SpinInputLine* marginLine_ = nullptr;
  SpinInputLine* hangLine_ = nullptr;
  SpinInputLine* maxHoldLine_ = nullptr;
  int steps_ = 0;
};

}  // namespace pr2250
