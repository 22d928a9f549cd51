// SPDX-License-Identifier: GPL-3.0-or-later
// The scan dialog's controls, its event steps and the scan's states.
#include "scan/scan_dialog.h"

#include <algorithm>

#include "database/frequency_index.h"
#include "database/mode_catalogue.h"
#include "gadgets/scan_timer_commands.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/message_box.h"
#include "platform/toolkit/static_text.h"
#include "scan/mark_entries.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using toolkit::Event;
using toolkit::Rect;

// Runs a scan as a modal dialog that hides itself while it works. start flags the entries of the
// marked modes, hides the dialog and turns on a timer; a tick then asks the database dialog for a
// step, unless a squelch holds the entry. Two flags carry the state: timerOn_ for a running tick,
// ScanActive for a scan that may go on after a pause. Settings are read from the fields at start
// and resume, and kept in the ScanState when the dialog is destroyed.
constexpr size_t kMaxTitle = 80;
constexpr int16_t kMaxMarginDb = 15;
constexpr int16_t kMaxHangSeconds = 15;
constexpr int16_t kMaxHoldSeconds = 99;

constexpr int16_t kListeningDwellTime = 2;
constexpr int16_t kListeningHangSeconds = 5;

bool isCommand(const Event& event, uint16_t command) {
  return event.what == toolkit::evCommand && event.message.command == command;
}
bool isBroadcast(const Event& event, uint16_t command) {
  return event.what == toolkit::evBroadcast && event.message.command == command;
}
bool isKey(const Event& event, uint16_t keyCode) {
  return event.what == toolkit::evKeyDown && event.keyDown.keyCode == keyCode;
}

void toApplication(toolkit::Application& app, uint16_t command, void* info = nullptr) {
  toolkit::message(&app, toolkit::evBroadcast, command, info);
}

}  // namespace

void UseScanDefaults(ScanState& scan, bool listening) {
  scan.lastDwellTime = listening ? kListeningDwellTime : int16_t{1};
  // Resets the struct to its own defaults first, so a run without listening keeps the default hang
  // time.
  scan.lastAudioSettings = {};
  if (listening) scan.lastAudioSettings.hangSeconds = kListeningHangSeconds;
}

ScanDialog::ScanDialog(const Rect& bounds, std::string title, OpenDatabase& db,
                       int16_t& scanPosition, ScanState& scan, toolkit::View& database,
                       toolkit::Application& app)
    : Dialog(bounds, title.substr(0, kMaxTitle)),
      db_(db),
      dwellTime_(scan.lastDwellTime),
      scanPosition_(scanPosition),
      scan_(scan),
      database_(database),
      app_(app) {
  flags &= ~toolkit::wfClose;
  // The list clears this same flag when a mark changes, so a paused scan then can't be resumed.
  markList_ = insert(std::make_unique<ModeMarkList>(Rect{2, 1, 22, 8}, scan_.ScanActive));
  markList_->SetModes(db_.ModeCatalogue.get());
  dwellLine_ = insert(std::make_unique<SpinInputLine>(Rect{13, 9, 17, 10}, 2));
  dwellLine_->setNumber(dwellTime_);
  insert(std::make_unique<toolkit::Label>(Rect{1, 9, 12, 10}, "~D~well-time", dwellLine_));
  insert(std::make_unique<toolkit::StaticText>(Rect{18, 9, 20, 10}, "s."));
  struct ButtonSpec {
    Rect bounds;
    const char* title;
    uint16_t command;
  };
  const ButtonSpec buttons[] = {
      {{1, 11, 24, 13}, "~S~tart scan sequence", cmStartScan},
      {{1, 13, 24, 15}, "~C~lear all selected", cmClearSelected},
      {{1, 15, 24, 17}, "~E~xit", cmExitScan},
  };
  for (const ButtonSpec& b : buttons) {
    insert(std::make_unique<toolkit::Button>(b.bounds, b.title, b.command, toolkit::bfNormal));
  }
  if (scan_.squelch != nullptr) addSignalControls();
  selectNext(false);
}

Rect ScanDialog::standardBounds(const ScanState& scan) {
  return scan.squelch != nullptr ? Rect{28, 1, 53, 23} : Rect{28, 5, 53, 23};
}

void ScanDialog::addSignalControls() {
  const AudioScanSettings& s = scan_.lastAudioSettings;
  stopOnSignal_ = insert(std::make_unique<toolkit::CheckBoxes>(
      Rect{1, 17, 22, 18}, std::vector<std::string>{"Stop on si~g~nal"}));
  stopOnSignal_->value = s.stopOnSignal ? 1 : 0;
  struct SpinSpec {
    int row;
    const char* label;
    const char* unit;
    int16_t min, max, value;
    SpinInputLine** line;
  };
  // The last column is the address of the member that receives the new line; audioSettings reads
  // the numbers back through these.
  const SpinSpec spins[] = {
      {18, "M~a~rgin", "dB", 1, kMaxMarginDb, s.marginDb, &marginLine_},
      {19, "~H~ang time", "s.", 1, kMaxHangSeconds, s.hangSeconds, &hangLine_},
      {20, "~M~ax hold", "s.", 0, kMaxHoldSeconds, s.maxHoldSeconds, &maxHoldLine_},
  };
  for (const SpinSpec& spin : spins) {
    SpinInputLine* line =
        insert(std::make_unique<SpinInputLine>(Rect{13, spin.row, 17, spin.row + 1}, 2));
    line->setRange(spin.min, spin.max);
    // A kept value outside the range is pulled in, so a margin of 20 shows as 15.
    line->setNumber(std::clamp(spin.value, spin.min, spin.max));
    insert(std::make_unique<toolkit::Label>(Rect{1, spin.row, 12, spin.row + 1}, spin.label, line));
    insert(std::make_unique<toolkit::StaticText>(Rect{18, spin.row, 21, spin.row + 1}, spin.unit));
    *spin.line = line;
  }
}

AudioScanSettings ScanDialog::audioSettings() const {
  if (stopOnSignal_ == nullptr) return scan_.lastAudioSettings;
  return {(stopOnSignal_->value & 1) != 0, marginLine_->number(), hangLine_->number(),
          maxHoldLine_->number()};
}

void ScanDialog::takeAudioSettings() {
  if (scan_.squelch != nullptr) scan_.squelch->setSettings(audioSettings());
}

ScanDialog::~ScanDialog() {
  if (scan_.squelch != nullptr) {
    // The fields must be read now, while the dialog's views still exist; the base class is torn
    // down after this body.
    scan_.lastAudioSettings = audioSettings();
    scan_.squelch->leave();
  }
  scan_.lastDwellTime = dwellLine_->number();
  scan_.ScanActive = false;
  if (timerOn_) stopTimer();
}

void ScanDialog::startTimer() {
  timerOn_ = true;
  // The cast matters because the pointer travels as void*: it has to be the address of the
  // DwellTimeSource base, which can differ from that of the dialog.
  toApplication(app_, cmScanTimerStart, static_cast<DwellTimeSource*>(this));
}

void ScanDialog::stopTimer() {
  timerOn_ = false;
  toApplication(app_, cmScanTimerStop);
}

void ScanDialog::step() {
  ++steps_;
  toolkit::message(&database_, toolkit::evBroadcast, forward_ ? cmScanNext : cmScanPrevious);
}

// Passes the address of its own parameter, so the receiver has to read it during the broadcast and
// not keep it.
void ScanDialog::nextTickAt(int64_t dueMs) { toApplication(app_, cmScanTimerNextAt, &dueMs); }

int64_t ScanDialog::nowMs() const { return app_.clock().monotonicMs(); }

int64_t ScanDialog::dwellMs() const { return int64_t{dwellTime_} * 1000; }

void ScanDialog::tick() {
  // With a dwell time of 2 s, a hold with 5 s left brings the next tick in 2 s, one with 0.5 s
  // left in 0.5 s.
  if (scan_.squelch != nullptr && scan_.squelch->holdAtTick()) {
    // The entry is left the moment the hold ends, and looked at again a dwell time on at
    // the latest, so that a device lost meanwhile turns the scan into dwell stepping.
    nextTickAt(std::min(*scan_.squelch->holdEndMs(), nowMs() + dwellMs()));
    return;
  }
  step();
}

void ScanDialog::lockOutHeld() {
  // No step yet means that this scan has tuned no entry since its start.
  if (steps_ == 0) return;
  // Must go out before the step, which moves the scan on from the entry to be locked out.
  toolkit::message(&database_, toolkit::evBroadcast, cmScanLockOut);
  step();
  // The entry tuned now has its whole dwell time.
  nextTickAt(nowMs() + dwellMs());
}

void ScanDialog::pauseOrResume() {
  // Hidden means running. Resuming keeps steps_, forward_ and the scan position, so the scan goes
  // on where it stopped; with no active scan Space does nothing.
  if (!getState(toolkit::sfVisible)) {
    stopTimer();
    show();
  } else if (scan_.ScanActive) {
    hide();
    dwellTime_ = dwellLine_->number();
    takeAudioSettings();
    startTimer();
  }
}

void ScanDialog::MarkEntries() {
  anyFound_ = FlagEntriesOfMarkedModes(db_.FrequencyIndex.get(), db_.ModeCatalogue.get());
  if (anyFound_) return;
  // A start reaching the hidden dialog after the marks were cleared: the tick must not
  // step over an index without flagged entries, so the scan ends as by Esc, and the
  // dialog comes back before the message.
  if (timerOn_) stopTimer();
  show();
  toolkit::messageBox(*this, std::string("\x03") + kNothingFound,
                      toolkit::mfInformation | toolkit::mfOKButton);
}

void ScanDialog::start() {
  // Cleared first, so a start that finds no entries leaves nothing for Space to resume.
  scan_.ScanActive = false;
  MarkEntries();
  if (!anyFound_) return;
  hide();
  scan_.ScanActive = true;
  // The timer is handed this object as its dwell-time source, so the new value has to be in place
  // before startTimer.
  dwellTime_ = dwellLine_->number();
  scanPosition_ = 0;
  steps_ = 0;
  takeAudioSettings();
  startTimer();
  forward_ = true;
}

void ScanDialog::clearSelected() {
  scan_.ScanActive = false;
  StringKeyCollection* catalogue = db_.ModeCatalogue.get();
  for (int i = 0; i < ModeCount(catalogue); ++i) SetModeSelectedAt(catalogue, i, false);
  scan_.lockouts.clear();
  // The marks were changed in the catalogue directly; FocusTo also redraws the list.
  markList_->FocusTo(0);
}

void ScanDialog::exitScan() {
  scan_.ScanActive = false;
  stopTimer();
  endModal(toolkit::cmCancel);
}

void ScanDialog::handleEvent(Event& event) {
  if (isBroadcast(event, cmScanTick)) {
    clearEvent(event);
    tick();
  }
  // Space is caught before the controls see it; the mode list would take it as a typed character.
  if (event.what == toolkit::evKeyDown && event.keyDown.charCode() == ' ') {
    clearEvent(event);
    pauseOrResume();
  }
  const bool hidden = !getState(toolkit::sfVisible);
  // In sight, Up and Down still belong to the focused control.
  if (hidden && (isKey(event, kb::kUp) || isKey(event, kb::kDown))) {
    clearEvent(event);
    forward_ = !forward_;
  }
  // While the dialog shows, L stays a letter to type in the mode list, as for LSB.
  if (hidden && scan_.squelch != nullptr && event.what == toolkit::evKeyDown &&
      (event.keyDown.charCode() == 'l' || event.keyDown.charCode() == 'L')) {
    clearEvent(event);
    lockOutHeld();
  }
  if (isCommand(event, cmExitScan) || isKey(event, kb::kEsc)) {
    clearEvent(event);
    exitScan();
  }
  // Moving an invisible window by the keyboard would swallow Space and Esc.
  if (hidden && isCommand(event, toolkit::cmResize)) clearEvent(event);
  Dialog::handleEvent(event);
  if (isCommand(event, cmStartScan)) {
    clearEvent(event);
    start();
  }
  if (isCommand(event, cmClearSelected)) {
    clearEvent(event);
    clearSelected();
  }
}

}  // namespace pr2250
