// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, event handling and shutdown of the console.
#include "app/remote_app.h"

#include <algorithm>

#include "app/commands.h"
#include "app/desktop_layout.h"
#include "app/help_window.h"
#include "app/key_table.h"
#include "app/panel_rig.h"
#include "app/preset_record.h"
#include "app/presets_dialog.h"
#include "app/status_notices.h"
#include "database/data_files.h"
#include "database/frequency_index.h"
#include "database/keyed_collection.h"
#include "database/mode_catalogue.h"
#include "database_window/database_dialog.h"
#include "database_window/entry_dialog.h"
#include "database_window/station_box.h"
#include "gadgets/clock_view.h"
#include "gadgets/date_view.h"
#include "gadgets/gadget_layout.h"
#include "gadgets/gadget_text.h"
#include "gadgets/heap_view.h"
#include "gadgets/scan_timer_commands.h"
#include "heard/heard_log.h"
#include "heard_window/heard_window.h"
#include "modes/mode_select_dialog.h"
#include "panel/control_panel.h"
#include "platform/system/translation.h"
#include "platform/terminal/cp437.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/message_box.h"
#include "rigctld/rigctl_service.h"
#include "scan/audio_squelch.h"
#include "scan/dwell_time_source.h"
#include "scan/mark_entries.h"
#include "scan/scan_dialog.h"

namespace pr2250 {

using toolkit::Event;
using toolkit::Rect;

// Builds the console's screen from its data files, then drives the serial link, the scan, the
// audio squelch and the gadgets from one event loop. The constructor stops early when a needed
// file fails, so methods that can run in that state test the window and gadget pointers for null.
// Commands arrive through getEvent and handleEvent, while idle does the periodic work in a fixed
// order and nextDeadlineMs tells when some of it is next due. The destructor writes back the
// state, the index and the presets.
std::unique_ptr<toolkit::MenuBar> RemoteApp::initMenuBar(const Rect& extent) {
  const Rect bar{extent.left, extent.top, extent.right, extent.top + 1};
  std::vector<toolkit::MenuItem> items;
  items.push_back({"~P~resets   ~Receiver address, offsets, serial port~", cmPresets, 0, 0, {}});
  return std::make_unique<toolkit::MenuBar>(bar, std::move(items));
}

std::vector<toolkit::StatusItem> RemoteApp::statusItems(bool listening, bool heardLabel) {
  std::vector<toolkit::StatusItem> items = toolkit::StatusLine::standardItems();
  // Help and Heard go in right after the first standard item, in that order. With heardLabel false
  // the F4 item stays in the list with an empty text, which frees its columns but keeps the key
  // bound to cmHeard.
  items.insert(items.begin() + 1, {"~F1~ Help", toolkit::kb::kF1, toolkit::cmHelp});
  if (listening)
    items.insert(items.begin() + 2, {heardLabel ? "~F4~ Heard" : "", toolkit::kb::kF4, cmHeard});
  return items;
}

std::unique_ptr<toolkit::StatusLine> RemoteApp::initStatusLine(const Rect& extent, bool listening) {
  return std::make_unique<toolkit::StatusLine>(extent, statusItems(listening, true));
}

namespace {

// Which keys the F1 window lists for `window`, the desktop's current view.
KeyWindow keyWindowOf(const toolkit::View* window) {
  if (dynamic_cast<const ControlPanel*>(window) != nullptr) return KeyWindow::kPanel;
  if (dynamic_cast<const DatabaseDialog*>(window) != nullptr) return KeyWindow::kDatabase;
  if (dynamic_cast<const EntryDialog*>(window) != nullptr) return KeyWindow::kEntry;
  if (dynamic_cast<const ModeSelectDialog*>(window) != nullptr) return KeyWindow::kModeList;
  if (dynamic_cast<const ScanDialog*>(window) != nullptr) return KeyWindow::kScan;
  if (dynamic_cast<const PresetsDialog*>(window) != nullptr) return KeyWindow::kPresets;
  if (dynamic_cast<const HeardWindow*>(window) != nullptr) return KeyWindow::kHeard;
  return KeyWindow::kEverywhere;
}

}  // namespace

// Application is a base class and builds the status line before services_ is initialised, so the
// lambda captures the audio flag from the parameter instead of reading the member.
RemoteApp::RemoteApp(toolkit::Environment env, AppServices services)
    : RemoteAppState(services.dataDir),
      Application(env, initMenuBar,
                  [listening = services.audioSource != nullptr](const Rect& extent) {
                    return initStatusLine(extent, listening);
                  }),
      services_(services) {
  // Audio is optional: without a source squelch_ stays null, and the rest of the class takes that
  // to mean a run that doesn't listen.
  if (services_.audioSource != nullptr) {
    squelch_ = std::make_unique<AudioSquelch>(*services_.audioSource, clock());
    scan_.squelch = squelch_.get();
    // The recorder first: the log finds the recording's name when a hold starts.
    if (services_.recorder != nullptr) holdListeners_.add(services_.recorder);
    if (services_.heardLog != nullptr) holdListeners_.add(services_.heardLog);
    squelch_->setListener(&holdListeners_);
  }
  UseScanDefaults(scan_, squelch_ != nullptr);
  const bool filesOk = loadFiles();
  services_.serialLink.InitSerialPort(presets_.SerialPort);
  if (!filesOk) {
    toolkit::messageBox(*this,
                        "\x03"
                        "Fatal Error \r\x03Vital file missing.",
                        toolkit::mfError | toolkit::mfOKButton);
    return;
  }
  started_ = true;
  statusBoard_.addSource([this] { return linkNotice(services_.serialLink.linkState()); });
  statusBoard_.addSource([this] { return scanOffer(); });
  statusBoard_.addSource([this] { return rebuiltIndexOffer(); });
  buildScreen();
  // The restore needs the panel that buildScreen made. It also has to come before
  // takeRebuiltIndex, which flags the entries of the modes marked by the restore.
  // keepChangedScanState comes last, so that its baseline is the state as restored.
  if (services_.restoredState != nullptr) restoreState(*services_.restoredState);
  if (dataFiles_.indexRebuilt()) takeRebuiltIndex();
  keepChangedScanState();
}

void RemoteApp::takeRebuiltIndex() {
  // An empty record file loses nothing by a rebuild.
  OpenDatabase& db = database();
  if (db.FrequencyIndex == nullptr || db.FrequencyIndex->count() == 0) return;
  // The flags of the last scan start were those of the marked modes, which the kept state
  // holds: a rebuild that zeroed them would lose them for pr2250rc-db and the DOS program.
  (void)FlagEntriesOfMarkedModes(db.FrequencyIndex.get(), db.ModeCatalogue.get());
  rebuiltIndexShown_ = true;
}

std::optional<NoticeOffer> RemoteApp::rebuiltIndexOffer() const {
  if (!rebuiltIndexShown_) return std::nullopt;
  return rebuiltIndexNotice();
}

// Called from idle, this saves the state soon after a scan setting changes, not just at exit. The
// comparison uses the encoded state without the panel, so tuning alone causes no save; when
// something else differs, the full state goes out, panel included.
void RemoteApp::keepChangedScanState() {
  if (!services_.keepState || controlPanel_ == nullptr) return;
  ConsoleState state = services_.finalState != nullptr ? *services_.finalState : ConsoleState{};
  collectState(state);
  ConsoleState scanPart = state;
  scanPart.panel.reset();
  std::string encoded = EncodeConsoleState(scanPart);
  if (encoded == keptScanState_) return;
  const bool first = keptScanState_.empty();
  keptScanState_ = std::move(encoded);
  // What was restored is kept already.
  if (!first) services_.keepState(state);
}

bool RemoteApp::loadFiles() {
  // Every file is read even after one failed, so that the shutdown writes back
  // what was read.
  bool ok = dataFiles_.loadModeCatalogue();
  dataFiles_.loadIndex();
  // The call must stand to the left of &&: with ok first, a failed catalogue would short-circuit
  // it and the record file would stay unopened. The result of loadIndex isn't counted, since a
  // lost index can be rebuilt.
  ok = dataFiles_.openRecordFile() && ok;
  ok = LoadPresets(services_.dataDir, presets_) && ok;
  return ok;
}

void RemoteApp::buildScreen() {
  const std::string today = dateText(todayPackedDate(clock()));
  const GadgetBounds bounds = gadgetBounds(size());
  heapGadget = insert(std::make_unique<HeapView>(bounds.heap));
  dateGadget = insert(std::make_unique<DateView>(bounds.date, today));
  // The clock is the last of the three gadgets to be inserted, so a non-null clockGadget means
  // that the other two exist; screenResized relies on that.
  clockGadget = insert(std::make_unique<ClockView>(bounds.clock, clock()));
  // Behind every window: a dialog moved over it covers it.
  station_ = desktop()->insert(std::make_unique<StationBox>(Rect{40, 29, 80, 36}, databaseDialog_));
  if (squelch_ != nullptr)
    station_->setHeardLine([this](const IndexEntry& entry) { return lastHeardLine(entry); });
  controlPanel_ = desktop()->insert(std::make_unique<ControlPanel>(
      services_.serialLink, [this] { return presets_.ReceiverAddress; }, lastSentData_,
      RecordBuffer, databaseDialog_));
  // A refused dialog is destroyed here, which clears the reference again.
  auto dialog = std::make_unique<DatabaseDialog>(database(), scan_, RecordBuffer, databaseDialog_);
  databaseDialog_.view = dialog.get();
  dialog = validView(std::move(dialog));
  if (dialog != nullptr) desktop()->insert(std::move(dialog));
  layOutDesktop();
  if (services_.rigctlServer != nullptr) {
    // The scan owns the receiver while its tick is on, not while it is paused.
    panelRig_ = std::make_unique<PanelRig>(
        *desktop(), [this] { return clockGadget != nullptr && clockGadget->tickInterval() != 0; });
    rigctl_ = std::make_unique<RigctlService>(*services_.rigctlServer, *panelRig_);
  }
}

void RemoteApp::restoreState(const ConsoleState& state) {
  for (const std::string& name : state.scanModes) {
    StringKeyCollection* catalogue = database().ModeCatalogue.get();
    if (const FindResult mode = FindMode(catalogue, name); mode.found) {
      SetModeSelectedAt(catalogue, mode.position, true);
    }
  }
  AudioScanSettings& settings = scan_.lastAudioSettings;
  if (state.dwellTime) scan_.lastDwellTime = *state.dwellTime;
  if (state.stopOnSignal) settings.stopOnSignal = *state.stopOnSignal;
  if (state.marginDb) settings.marginDb = *state.marginDb;
  if (state.hangSeconds) settings.hangSeconds = *state.hangSeconds;
  if (state.maxHoldSeconds) settings.maxHoldSeconds = *state.maxHoldSeconds;
  for (const auto& [frequency, mode] : state.lockouts) scan_.lockouts.insert({frequency, mode});
  if (state.panel && controlPanel_ != nullptr) controlPanel_->restoreSetting(*state.panel);
}

// Scan modes and lockouts are appended, so the state passed in must have both lists empty, or
// entries would appear twice. A panel setting that can't be restored leaves state.panel as it was.
// Both callers test controlPanel_ before the call.
void RemoteApp::collectState(ConsoleState& state) {
  if (services_.restoredState != nullptr) state.otherFields = services_.restoredState->otherFields;
  if (const PanelData setting = controlPanel_->panelData(); IsRestorableSetting(setting)) {
    state.panel = setting;
  }
  const StringKeyCollection* catalogue = database().ModeCatalogue.get();
  for (int i = 0; i < ModeCount(catalogue); ++i)
    if (ModeSelectedAt(catalogue, i)) state.scanModes.push_back(ModeNameAt(catalogue, i));
  state.dwellTime = scan_.lastDwellTime;
  if (squelch_ != nullptr) {
    const AudioScanSettings& settings = scan_.lastAudioSettings;
    state.stopOnSignal = settings.stopOnSignal;
    state.marginDb = settings.marginDb;
    state.hangSeconds = settings.hangSeconds;
    state.maxHoldSeconds = settings.maxHoldSeconds;
  } else if (const ConsoleState* kept = services_.restoredState; kept != nullptr) {
    // A run without audio cannot change them: only kept ones are kept, so that the first
    // run that listens starts from the listening defaults.
    state.stopOnSignal = kept->stopOnSignal;
    state.marginDb = kept->marginDb;
    state.hangSeconds = kept->hangSeconds;
    state.maxHoldSeconds = kept->maxHoldSeconds;
  }
  for (const ScanEntryKey& key : scan_.lockouts)
    state.lockouts.emplace_back(key.frequency, key.mode);
}

RemoteApp::~RemoteApp() {
  // A hold that lasts to the exit is completed in the log.
  if (squelch_ != nullptr) squelch_->leave();
  // The squelch goes before the desktop's windows, which borrow the scan state.
  scan_.squelch = nullptr;
  // The panel can still be read here, because the desktop's windows go with the Application base,
  // after this body has run. After a failed start there is no panel, and finalState is left alone.
  if (controlPanel_ != nullptr && services_.finalState != nullptr) {
    collectState(*services_.finalState);
  }
  // A lost index costs only a rebuild at the next start, so it never ends the program.
  if (const platform::IoStatus s = dataFiles_.saveIndex();
      !s.ok() && services_.shutdownWarnings != nullptr) {
    services_.shutdownWarnings->push_back(DescribeIndexSaveFailure(s));
  }
  SavePresets(services_.dataDir, presets_);
  dataFiles_.closeRecordFile();
}

// The timer broadcasts carry a pointer to the sender's data, which is read during the call and not
// kept, so it need only live that long. A null pointer changes nothing, but the event is still
// cleared before Application::handleEvent gets it.
void RemoteApp::handleEvent(Event& event) {
  if (event.what == toolkit::evBroadcast && event.message.command == cmScanTimerStart) {
    const auto* scan = static_cast<const DwellTimeSource*>(event.message.infoPtr);
    if (clockGadget != nullptr && scan != nullptr) clockGadget->startScanTimer(scan->dwellTime());
    clearEvent(event);
  } else if (event.what == toolkit::evBroadcast && event.message.command == cmScanTimerStop) {
    if (clockGadget != nullptr) clockGadget->stopScanTimer();
    clearEvent(event);
  } else if (event.what == toolkit::evBroadcast && event.message.command == cmScanTimerNextAt) {
    const auto* dueMs = static_cast<const int64_t*>(event.message.infoPtr);
    if (clockGadget != nullptr && dueMs != nullptr) clockGadget->setNextTickMs(*dueMs);
    clearEvent(event);
  } else if (event.what == toolkit::evCommand && event.message.command == cmPresets) {
    openPresets();
    clearEvent(event);
  }
  Application::handleEvent(event);
}

// Help and Heard are caught as the event is fetched, before a window sees it, and this also serves
// modal loops. The event is cleared before the window opens, because that window runs a nested
// loop through this same method; there helpOpen_ keeps a second F1 from stacking another help
// window.
void RemoteApp::getEvent(Event& event) {
  Application::getEvent(event);
  if (event.what == toolkit::evKeyDown || event.what == toolkit::evMouseDown) {
    rebuiltIndexShown_ = false;
  }
  if (event.what == toolkit::evCommand && event.message.command == toolkit::cmHelp) {
    clearEvent(event);
    if (!helpOpen_) openHelp();
  }
  if (event.what == toolkit::evCommand && event.message.command == cmHeard) {
    clearEvent(event);
    if (heardMayOpen()) openHeard();
  }
}

// With no modal view open, F4 passes. The one modal case that passes too is a scan dialog that
// steps while hidden: depth 1, current and not visible. A message box over the scan makes the
// depth 2 and refuses it.
bool RemoteApp::heardMayOpen() {
  if (squelch_ == nullptr || heardWindow_ != nullptr || helpOpen_) return false;
  if (modalDepth() == 0) return true;
  const auto* scan = dynamic_cast<const ScanDialog*>(desktop()->current());
  return modalDepth() == 1 && scan != nullptr && scan->stepping() &&
         !scan->getState(toolkit::sfVisible);
}

Rect RemoteApp::heardBounds() { return {0, 0, desktop()->size().x, desktop()->size().y}; }

HeardDb* RemoteApp::heardReview(std::string* why) {
  if (services_.heardLog == nullptr) {
    *why = services_.heardLogOff;
    return nullptr;
  }
  // The review log is opened at first use and then shared by the heard window and the station box.
  // A failed open leaves heardReview_ null, so the next call tries again and can give a new
  // reason.
  if (heardReview_ == nullptr)
    heardReview_ = HeardDb::open(services_.heardLogPath, HeardDb::Access::kReview, why);
  return heardReview_.get();
}

std::string RemoteApp::lastHeardLine(const IndexEntry& entry) {
  // The box is drawn at every composition of its area: it asks the log only when the
  // log changed or the entry is another.
  std::string why;
  HeardDb* log = heardReview(&why);
  if (log == nullptr) return {};
  const HeardLineKey key{entry.Frequency, platform::utf8FromCp437(entry.modeName()),
                         log->dataVersion()};
  if (heardLineKey_ == key) return heardLineText_;
  std::optional<int64_t> end;
  // A failed lookup returns before the key is stored, so it isn't cached and the next call asks
  // again. An entry without an end time is a valid answer and is cached.
  if (!log->lastHeard(key.frequency, key.mode, &end)) return {};
  heardLineKey_ = key;
  if (!end) {
    heardLineText_ = platform::screenText("Not heard yet");
  } else {
    // From an ISO time such as 2027-01-04T03:15:42Z the first 16 characters are 2027-01-04T03:15;
    // with Z added and the T at index 10 made a blank, the text is 2027-01-04 03:15Z.
    std::string when = isoUtc(*end).substr(0, 16) + "Z";
    when[10] = ' ';
    // Translators: {time} is the UTC date and time, e.g. "2027-01-04 03:15Z".
    heardLineText_ = platform::screenText("Last heard {time}");
    heardLineText_.replace(heardLineText_.find("{time}"), 6, when);
  }
  return heardLineText_;
}

// Redraws the station box only when its heard line has changed, and looks at most once per
// HeardWindow::kRefreshMs. The visibility test comes before the time is noted, so passes made
// while the box is hidden don't delay the first look after it is shown.
void RemoteApp::updateStationHeard() {
  if (station_ == nullptr || squelch_ == nullptr || !station_->getState(toolkit::sfVisible)) return;
  const int64_t now = clock().monotonicMs();
  if (now < nextStationHeardMs_) return;
  nextStationHeardMs_ = now + HeardWindow::kRefreshMs;
  const auto* database = dynamic_cast<const DatabaseDialog*>(databaseDialog_.view);
  const std::optional<IndexEntry> entry =
      database != nullptr ? database->stationEntry() : std::nullopt;
  const std::string line = entry ? lastHeardLine(*entry) : std::string();
  if (line == stationHeardShown_) return;
  stationHeardShown_ = line;
  station_->drawView();
}

void RemoteApp::openHeard() {
  std::string offReason;
  HeardDb* log = heardReview(&offReason);
  HeardWindowServices heard{
      log, offReason, services_.recordingsFolder, services_.player, [this](const HeardRow& row) {
        // The receiver leaves the scan's entry: what is heard from now on is not the held
        // entry's, and the scan's next step listens again.
        if (squelch_ != nullptr) squelch_->leave();
        if (auto* database = dynamic_cast<DatabaseDialog*>(databaseDialog_.view))
          database->tuneToFrequency(row.frequencyHz);
      }};
  auto window = std::make_unique<HeardWindow>(heardBounds(), std::move(heard));
  // execView runs until the window closes. Meanwhile idle refreshes the window through this
  // pointer, and heardMayOpen uses it to refuse a second one. It must be reset straight after, as
  // the window doesn't outlive this method.
  heardWindow_ = window.get();
  desktop()->execView(window);
  heardWindow_ = nullptr;
}

void RemoteApp::openHelp() {
  const toolkit::View* window = desktop()->current();
  const auto* scan = dynamic_cast<const ScanDialog*>(window);
  // A scan that steps has its dialog hidden; its keys are the ones to know now.
  const bool scanning = scan != nullptr && scan->stepping();
  auto help =
      makeHelpWindow(helpLines(keyWindowOf(window), scanning, kHelpTextWidth, squelch_ != nullptr),
                     desktop()->size());
  helpOpen_ = true;
  desktop()->execView(help);
  helpOpen_ = false;
}

// The dialog itself changes presets_ and the link on OK, so the result of execView isn't needed.
// The panel asks for the receiver address through its callback, and the destructor saves the
// presets.
void RemoteApp::openPresets() {
  auto dialog = std::make_unique<PresetsDialog>(Rect{22, 2, 57, 19}, "PRESET VALUES", presets_,
                                                services_.serialLink);
  desktop()->execView(dialog);
}

// The order matters: the device watch runs before takeDeviceAppeared is asked, and the clock's
// Update, which can fire a scan tick, runs before the kept state and the status notice, so that
// both reflect the same pass.
void RemoteApp::idle() {
  Application::idle();
  services_.serialLink.watchDevice();
  // A receiver behind a device that came late has had nothing yet: it gets the setting the
  // screen shows.
  if (services_.serialLink.takeDeviceAppeared() && controlPanel_ != nullptr) {
    (void)controlPanel_->sendFrame();
  }
  services_.serialLink.resume();
  if (heapGadget != nullptr) heapGadget->Update();
  // The audio read so far is judged before a tick asks whether the entry is held.
  if (squelch_ != nullptr) squelch_->service();
  if (clockGadget != nullptr) clockGadget->Update();
  if (rigctl_ != nullptr) rigctl_->service();
  if (heardWindow_ != nullptr) heardWindow_->refresh(clock().monotonicMs());
  updateStationHeard();
  keepChangedScanState();
  updateStatusNotice();
}

void RemoteApp::updateStatusNotice() {
  toolkit::StatusLine* line = statusLine();
  if (line == nullptr || heapGadget == nullptr) return;
  // A scan's notice (the level bar, the seconds held) needs the room of "F4 Heard" on a
  // screen 80 wide; F4 works all the same.
  if (const bool label = !scanShown(); squelch_ != nullptr && label != heardLabelShown_) {
    heardLabelShown_ = label;
    line->setItems(statusItems(true, label));
  }
  // noticeColumn is read after setItems, because dropping the F4 label changes the room for a
  // notice. One column stays free before the heap gadget: with the gadget at 70 and the notice
  // column at 30, the room is 39.
  const int room = heapGadget->origin().x - 1 - line->noticeColumn();
  const std::optional<toolkit::StatusNotice> notice = statusBoard_.current();
  if (!notice) {
    line->setNotice("", toolkit::NoticeTone::kQuiet);
    return;
  }
  line->setNotice(toolkit::fitNotice(*notice, room), notice->tone);
}

const ScanDialog* RemoteApp::shownScan() {
  toolkit::View* found = desktop()->firstThat(
      [](toolkit::View& v) { return dynamic_cast<ScanDialog*>(&v) != nullptr; });
  const auto* scan = static_cast<ScanDialog*>(found);
  if (scan == nullptr || !(scan->stepping() || scan->paused())) return nullptr;
  return scan;
}

bool RemoteApp::scanShown() { return shownScan() != nullptr; }

std::optional<NoticeOffer> RemoteApp::scanOffer() {
  const ScanDialog* scan = shownScan();
  if (scan == nullptr) return std::nullopt;
  const auto* database = dynamic_cast<const DatabaseDialog*>(databaseDialog_.view);
  const LongKeyCollection* index = dataFiles_.database().FrequencyIndex.get();
  const int entries = index == nullptr ? 0 : index->count();
  // The database's held position counts only once this scan has made a step; until then -1 means
  // that no entry is held.
  const int held =
      scan->stepsSinceStart() > 0 && database != nullptr ? database->scanHeldPosition : -1;
  ScanPlace& p = scanPlace_;
  // The walk over the whole index is repeated only when the step, the held position or the number
  // of entries has changed. With marks at positions 2, 5 and 9 and position 5 held, count becomes
  // 3 and place 2.
  if (p.steps != scan->stepsSinceStart() || p.heldPosition != held || p.entries != entries) {
    p = {scan->stepsSinceStart(), held, entries, 0, 0};
    for (int i = 0; i < entries; ++i) {
      if (index->itemAt(i)->ScanMark == 0) continue;
      ++p.count;
      if (i <= held) ++p.place;
    }
  }
  ScanReport report;
  report.paused = !scan->stepping();
  report.count = p.count;
  if (held >= 0 && held < entries) {
    const IndexEntry entry = *index->itemAt(held);
    report.held = p.place;
    report.frequency = entry.Frequency;
    report.mode = entry.modeName();
  }
  return scanNotice(report, audioReport());
}

std::optional<AudioReport> RemoteApp::audioReport() const {
  if (squelch_ == nullptr) return std::nullopt;
  AudioReport audio;
  audio.lost = !squelch_->capturing();
  audio.lostReason = squelch_->lostReason();
  audio.aboveFloorDb = squelch_->levelAboveFloorDb();
  audio.marginDb = squelch_->settings().marginDb;
  audio.stopOnSignal = squelch_->settings().stopOnSignal;
  audio.held = squelch_->holding();
  audio.heldSeconds = static_cast<int>(squelch_->heldForMs().value_or(0) / 1000);
  const std::string logOff =
      services_.heardLog != nullptr ? services_.heardLog->offReason() : services_.heardLogOff;
  if (!logOff.empty()) audio.logOff = platform::screenTextIn("heard log", logOff.c_str());
  if (services_.recorder != nullptr) {
    // "NAME: why": the status line has room for the why.
    const std::string failure = services_.recorder->failure();
    const size_t colon = failure.find(": ");
    // In "NAME: disk full" the separator is at 4, so the text from 6 on, "disk full", is kept. A
    // failure without a separator is passed on whole, and an empty one stays empty.
    audio.recordingFailed = colon == std::string::npos ? failure : failure.substr(colon + 2);
  }
  return audio;
}

// Takes the earliest of the due times and skips those that have none: with 500, none, 300 and 1000
// the answer is 300. Work in idle that must run at a set time needs its due time here, or it waits
// until something else wakes the loop.
std::optional<int64_t> RemoteApp::nextDeadlineMs() {
  std::optional<int64_t> deadline = services_.serialLink.resumeDueMs();
  if (const std::optional<int64_t> watchDue = services_.serialLink.deviceWatchDueMs()) {
    deadline = deadline ? std::min(*deadline, *watchDue) : *watchDue;
  }
  if (squelch_ != nullptr) {
    if (const std::optional<int64_t> audioDue = squelch_->dueMs()) {
      deadline = deadline ? std::min(*deadline, *audioDue) : *audioDue;
    }
  }
  if (clockGadget != nullptr) {
    const int64_t clockDue = clockGadget->nextUpdateMs();
    deadline = deadline ? std::min(*deadline, clockDue) : clockDue;
  }
  return deadline;
}

void RemoteApp::screenResized(toolkit::Point newSize) {
  // The base call comes first, because layOutDesktop and heardBounds measure the desktop it has
  // resized. On a screen that is too small the old bounds are kept until a later resize.
  Application::screenResized(newSize);
  if (clockGadget == nullptr || screenTooSmall()) return;
  const GadgetBounds bounds = gadgetBounds(newSize);
  heapGadget->changeBounds(bounds.heap);
  dateGadget->changeBounds(bounds.date);
  clockGadget->changeBounds(bounds.clock);
  layOutDesktop();
  if (heardWindow_ != nullptr) heardWindow_->changeBounds(heardBounds());
}

void RemoteApp::layOutDesktop() {
  // buildScreen inserts the station box before the panel, so a non-null controlPanel_ covers
  // station_ too. The database view may have been refused and needs its own test.
  if (screenTooSmall() || controlPanel_ == nullptr) return;
  const DesktopLayout layout = desktopLayout(desktop()->size());
  controlPanel_->changeBounds(layout.panel);
  if (databaseDialog_.view != nullptr) databaseDialog_.view->changeBounds(layout.database);
  if (layout.station) {
    station_->changeBounds(*layout.station);
    station_->show();
  } else {
    station_->hide();
  }
}

}  // namespace pr2250
