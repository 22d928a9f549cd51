// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: start-up with the four data files, the one-item menu
// bar, the scan-timer relay, the idle callback and the shutdown.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/console_state.h"
#include "app/preset_record.h"
#include "app/status_board.h"
#include "app/status_notices.h"
#include "database/data_files.h"
#include "database/frequency_record.h"
#include "link/serial_link.h"
#include "panel/database_dialog_ref.h"
#include "platform/audio/audio_source.h"
#include "platform/net/tcp_server.h"
#include "platform/system/data_dir.h"
#include "platform/toolkit/application.h"
#include "recording/hold_recorder.h"
#include "scan/hold_events.h"
#include "scan/scan_state.h"

namespace pr2250 {

class PanelRig;
class RigctlService;
class HeapView;
class DateView;
class ClockView;
class ControlPanel;
class StationBox;
class AudioSquelch;
class HeardLog;
class HeardDb;
class HeardWindow;
class ScanDialog;
class RecordingPlayer;

// What the application reaches outside the toolkit. Each must outlive it.
struct AppServices {
  platform::DataDir& dataDir;
  SerialLink& serialLink;
  // Where the shutdown leaves warnings (one line each) for the caller to print once the
  // terminal is restored; dropped when null.
  std::vector<std::string>* shutdownWarnings = nullptr;
  // The listening rigctld socket, when the operator asked for one.
  platform::TcpServer* rigctlServer = nullptr;
  // The state kept from the last run, restored once the screen is built; none on the
  // first run on a folder or when the operator asked for a fresh start.
  const ConsoleState* restoredState = nullptr;
  // Where the shutdown of a started console leaves the state to keep; dropped when null.
  // Its fields this version does not know are taken from restoredState.
  ConsoleState* finalState = nullptr;
  // The receiver's audio, when the operator asked the scan to listen to it.
  platform::AudioSource* audioSource = nullptr;
  // Keeps the state at once, whenever the marked modes, the dwell time, the listening
  // scan's settings or its lockouts change, so that a run that ends without its shutdown
  // (killed, or ended by an I/O error) loses none of them; none: kept at the shutdown only.
  // It is given finalState's fields with this run's state filled in.
  std::function<void(const ConsoleState&)> keepState = nullptr;
  // The heard log the listening scan's holds go to, with audioSource; none without one.
  HeardLog* heardLog = nullptr;
  // Why there is no heard log (a refused or unreadable heard.sqlite); the status line says so.
  std::string heardLogOff = {};
  // With audioSource: told of the holds and given the squelch's audio, to record them.
  HoldRecorder* recorder = nullptr;
  // With audioSource: where the HEARD window reads the log (heard.sqlite), where the
  // recordings its rows name are, and what plays them (none: nothing plays).
  std::string heardLogPath = {};
  std::string recordingsFolder = {};
  RecordingPlayer* player = nullptr;
};

// What the application owns and lends its windows. A base laid before the toolkit's
// application, so that it is made before the desktop's windows and outlives them.
class RemoteAppState {
 protected:
  explicit RemoteAppState(platform::DataDir& dataDir) : dataFiles_(dataDir) {}

  DataFiles dataFiles_;
  PresetRecord presets_;
  PanelData lastSentData_{};
  // The record through which the database dialog and the control panel exchange a
  // setting.
  FrequencyRecord RecordBuffer;
  ScanState scan_;
  DatabaseDialogRef databaseDialog_;
};

class RemoteApp : private RemoteAppState, public toolkit::Application {
 public:
  // Runs the start-up sequence. It always completes; when a vital file is missing
  // it shows the fatal message and builds nothing of the screen: started() is false.
  RemoteApp(toolkit::Environment env, AppServices services);
  bool started() const { return started_; }
  // Runs the shutdown sequence: the index and the presets are written, the record
  // file closed.
  ~RemoteApp() override;

  static std::unique_ptr<toolkit::MenuBar> initMenuBar(const toolkit::Rect& extent);
  // The standard status line with "~F1~ Help" beside "~Alt-X~ Exit", and "~F4~ Heard"
  // after it when the console listens to the receiver's audio.
  static std::unique_ptr<toolkit::StatusLine> initStatusLine(const toolkit::Rect& extent,
                                                             bool listening = false);
  // Its items; F4 without its label (`heardLabel` false) keeps its key.
  static std::vector<toolkit::StatusItem> statusItems(bool listening, bool heardLabel);

  // The toolkit's next event; F1 (the help command) opens the keys of the window that
  // has the focus, in every modal run, and is then cleared. F4 (with audio) opens the
  // HEARD window from the desktop or over a running scan, not from another dialog.
  void getEvent(toolkit::Event& event) override;

  void handleEvent(toolkit::Event& event) override;
  // The toolkit's idle work, then a frame waiting for its time or the serial line, then
  // the memory figure, the audio heard, the clock (and the scan tick) and rigctld.
  void idle() override;
  // The clock's next update (or scan tick), or sooner a frame's time, a try at a stalled
  // serial line or the audio's next read.
  std::optional<int64_t> nextDeadlineMs() override;
  void screenResized(toolkit::Point size) override;

  // The presets read from Plessey.SYS at the start and written back at the shutdown.
  PresetRecord& presets() { return presets_; }
  // The panel's data as of the last frame accepted for sending; all zero before it.
  const PanelData& lastSentData() const { return lastSentData_; }
  // What the scan keeps beyond one scan dialog, kept from one run to the next.
  ScanState& scanState() { return scan_; }
  // The frequency database the console has open.
  OpenDatabase& database() { return dataFiles_.database(); }
  // The database dialog beside the panel; null when it was refused.
  toolkit::View* databaseDialog() const { return databaseDialog_.view; }

  HeapView* heapGadget = nullptr;
  ClockView* clockGadget = nullptr;
  DateView* dateGadget = nullptr;

 private:
  // Reads the data files; false when a vital one is missing.
  bool loadFiles();
  void buildScreen();
  // Puts the panel, the database window and the STATION box where the screen's size
  // has them; nothing on a screen too small to lay out.
  void layOutDesktop();
  void openPresets();
  void openHelp();
  void openHeard();
  // Whether F4 may open the HEARD window now: on the desktop, or over a scan that steps
  // with its dialog hidden.
  bool heardMayOpen();
  // The bounds of the HEARD window: the whole desktop.
  toolkit::Rect heardBounds();
  // The HEARD window's and the STATION box's connection to the log, opened at the first
  // call; null while the log is off or cannot be opened (`*why` then says why).
  HeardDb* heardReview(std::string* why);
  // The STATION box's "Last heard ..." row for `entry`, read again only when the log
  // changed or the entry is another.
  std::string lastHeardLine(const IndexEntry& entry);
  // Redraws the STATION box when its entry's last-heard row changed.
  void updateStationHeard();
  void restoreState(const ConsoleState& state);
  void collectState(ConsoleState& state);
  // Shows the notice of highest priority in the status line's room before the memory
  // figure.
  void updateStatusNotice();
  // Where the scan stands, when one runs or waits to be resumed.
  std::optional<NoticeOffer> scanOffer();
  // The scan dialog of a scan that steps or is paused; null when none.
  const ScanDialog* shownScan();
  bool scanShown();
  std::optional<AudioReport> audioReport() const;
  // The index was built from the records at this start: their scan flags are set again
  // from the restored marks, and the status line says so until the operator's first key.
  void takeRebuiltIndex();
  std::optional<NoticeOffer> rebuiltIndexOffer() const;
  // Hands the state to keepState when what a scan needs of it differs from the last kept.
  void keepChangedScanState();

  AppServices services_;
  ControlPanel* controlPanel_ = nullptr;  // owned by the desktop once the screen is built
  std::unique_ptr<PanelRig> panelRig_;
  std::unique_ptr<RigctlService> rigctl_;  // serves rigctlServer from the idle call
  StatusBoard statusBoard_;
  bool helpOpen_ = false;
  bool started_ = false;
  // The held entry's place among the scanned ones, counted again only when the step,
  // the held entry or the index changes.
  struct ScanPlace {
    int steps = -1;
    int heldPosition = -1;
    int entries = -1;
    int place = 0;
    int count = 0;
  } scanPlace_;
  bool rebuiltIndexShown_ = false;  // the rebuilt index is said until the first key or click
  std::string keptScanState_;       // the encoded scan part of the state last kept
  StationBox* station_ = nullptr;   // owned by the desktop once the screen is built
  // Those the squelch tells of its holds, the recorder first; outlives the squelch.
  HoldListeners holdListeners_;
  std::unique_ptr<AudioSquelch> squelch_;  // with audioSource only
  // The HEARD window's connection to the log, opened at its first F4.
  std::unique_ptr<HeardDb> heardReview_;
  HeardWindow* heardWindow_ = nullptr;  // while it runs
  // The last row lastHeardLine() made, and for what.
  struct HeardLineKey {
    int32_t frequency = 0;
    std::string mode;
    int64_t logVersion = -1;
    bool operator==(const HeardLineKey&) const = default;
  };
  std::optional<HeardLineKey> heardLineKey_;
  std::string heardLineText_;
  std::string stationHeardShown_;   // the row the STATION box drew last
  int64_t nextStationHeardMs_ = 0;  // when updateStationHeard() looks next
  bool heardLabelShown_ = true;     // "F4 Heard" on the status line
};

}  // namespace pr2250
