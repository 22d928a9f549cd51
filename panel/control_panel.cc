// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel's controls, its typed entry, step keys, continuous tuning, the pace
// of the wheel's steps and the broadcasts through which it exchanges its setting with
// the database dialog.
#include "panel/control_panel.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "link/frame_builder.h"
#include "panel/panel_commands.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/label.h"

namespace pr2250 {
namespace {

using toolkit::Rect;

// Runs the panel as a hub: a changed control leads to sendFrame, which reads the whole setting
// back from the controls and asks BuildCommandFrame for a frame. Keys pass through the typed entry
// first, the step keys second and Dialog::handleEvent last, while controls report their own
// changes by broadcast. The record buffer carries settings to and from the database dialog and is
// filled before the dialog is told. The waits serve the application's event loop, so that tuning
// keeps pace with the serial line.
struct StepKey {
  uint16_t keyCode;
  int32_t step;
};
constexpr std::array<StepKey, 6> kStepKeys = {{
    {toolkit::kb::kIns, 500},
    {toolkit::kb::kDel, -500},
    {toolkit::kb::kHome, 100},
    {toolkit::kb::kEnd, -100},
    {toolkit::kb::kPgUp, 10},
    {toolkit::kb::kPgDn, -10},
}};

// Continuous-tuning step by the readout's cursorDigit (index 0 unused).
constexpr std::array<int32_t, 8> kTuningStep = {10, 10, 100, 1'000, 10'000, 10, 10, 10};

constexpr int kMaxIntegerDigits = 5;
constexpr int kMaxFractionDigits = 2;
constexpr int64_t kPauseMs = 500;

bool isDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

ControlPanel::ControlPanel(SerialLink& link, AddressSource receiverAddress, PanelData& lastSent,
                           FrequencyRecord& recordBuffer, const DatabaseDialogRef& database)
    : Dialog(Rect{0, 0, 40, 29}, "PLESSEY PR 2250 REMOTE CONTROL"),
      link_(link),
      receiverAddress_(std::move(receiverAddress)),
      lastSent_(lastSent),
      recordBuffer_(recordBuffer),
      database_(database) {
  flags &= static_cast<uint8_t>(~toolkit::wfClose);
  // The controls must exist before setData fills them. setData is called directly rather than
  // through takeSetting, so building the panel sends nothing.
  insertControls();
  const PanelDataBytes bytes = encodePanelData(initial_);
  setData(bytes);
  current_ = initial_;
  selectNext(false);
  moveTo(40, 0);
}

// The order matters: the mode cluster takes the BFO view, each label takes its cluster, and the
// mode source captures modeCluster_ once it is set.
void ControlPanel::insertControls() {
  frequencyReadout_ = insert(std::make_unique<FrequencyReadout>(Rect{1, 2, 15, 5}));
  auto bfo = std::make_unique<BfoReadout>(Rect{1, 5, 16, 8});
  bfo->hide();
  bfoReadout_ = insert(std::move(bfo));
  modeCluster_ = insert(std::make_unique<ModeCluster>(Rect{17, 3, 38, 9}, bfoReadout_));
  insert(std::make_unique<toolkit::Label>(Rect{17, 2, 32, 3}, "Receiver Mode", modeCluster_));
  filterCluster_ = insert(std::make_unique<FilterCluster>(Rect{17, 10, 38, 16}));
  insert(std::make_unique<toolkit::Label>(Rect{17, 9, 35, 10}, "Filter Selection", filterCluster_));
  agcCluster_ = insert(std::make_unique<AgcCluster>(Rect{17, 17, 38, 21}));
  insert(std::make_unique<toolkit::Label>(Rect{17, 16, 36, 17}, "Aut. Gain Control", agcCluster_));
  auto spin = std::make_unique<SpinInputLine>(Rect{33, 20, 37, 21}, 2);
  spin->hide();
  spinField_ = insert(std::move(spin));
  bfoReadout_->setModeSource([cluster = modeCluster_] { return cluster->value; });
}

PanelData ControlPanel::panelData() {
  PanelDataBytes bytes{};
  getData(bytes);
  return decodePanelData(bytes);
}

bool ControlPanel::sendFrame() {
  current_ = panelData();
  const int32_t address = receiverAddress_ ? receiverAddress_() : 0;
  const std::optional<CommandFrame> frame =
      BuildCommandFrame(current_, address, focused(), lastSent_,
                        [this](int32_t hertz) { noticeFrequencyMoved(hertz); });
  if (!frame) return false;
  link_.SendCommandFrame(*frame);
  return true;
}

void ControlPanel::noticeFrequencyMoved(int32_t hertz) {
  recordBuffer_.setFrequency(hertz);
  if (database_.view != nullptr) {
    toolkit::message(database_.view, toolkit::evBroadcast, cmFrequencyMoved, nullptr);
  }
}

// `setting` may be recordBuffer_.Panel itself, so it is loaded before sendFrame, whose callback
// can write to that buffer. The refresh has to follow setData, since the BFO scale reads the new
// mode from the cluster to show or hide itself.
void ControlPanel::takeSetting(const PanelDataBytes& setting) {
  setData(setting);
  if (owner() != nullptr) {
    toolkit::message(owner(), toolkit::evBroadcast, cmRefreshPanel, nullptr);
    owner()->drawView();
  }
  drawView();
  (void)sendFrame();
}

void ControlPanel::restoreSetting(const PanelData& setting) {
  recordBuffer_ = FrequencyRecord{};
  recordBuffer_.Panel = encodePanelData(setting);
  takeSetting(recordBuffer_.Panel);
  // Called here as well because sendFrame reports a move only through BuildCommandFrame's
  // callback; the list must follow even when that does not run.
  noticeFrequencyMoved(setting.frequency);
}

void ControlPanel::putPanelDataIntoRecordBuffer() {
  recordBuffer_ = FrequencyRecord{};
  recordBuffer_.Panel = encodePanelData(panelData());
}

// The entry is in kilohertz, the result in hertz: "7100" and "5" give 7,100,500, "12345" and "67"
// give 12,345,670. The first decimal counts 100 Hz, the second 10 Hz, and the limit of five digits
// before the point keeps the sum within int32_t.
int32_t ControlPanel::entryValue() const {
  const int32_t kilohertz = integerDigits_.empty() ? 0 : std::atoi(integerDigits_.c_str());
  int32_t fraction = 0;
  if (fractionDigits_.size() == 1) fraction = (fractionDigits_[0] - '0') * 100;
  if (fractionDigits_.size() == 2) fraction = std::atoi(fractionDigits_.c_str()) * 10;
  return kilohertz * 1000 + fraction;
}

void ControlPanel::showEntry() {
  frequencyReadout_->setFrequency(entryValue());
  frequencyReadout_->drawView();
}

// Esc empties the entry but leaves it active, and digits past the limits are swallowed; both
// return true, so neither ends the entry.
bool ControlPanel::editEntry(const toolkit::KeyDownEvent& key) {
  const uint8_t ch = key.charCode();
  if (key.keyCode == toolkit::kb::kEsc) {
    integerDigits_.clear();
    fractionDigits_.clear();
    decimalSeen_ = false;
  } else if (key.keyCode == toolkit::kb::kBack) {
    if (!fractionDigits_.empty()) {
      fractionDigits_.pop_back();
      // Once the last decimal is gone the point goes too: after "12.5", Backspace and then 3 make
      // 123.
      decimalSeen_ = !fractionDigits_.empty();
    } else if (!integerDigits_.empty()) {
      integerDigits_.pop_back();
    }
  } else if (ch == '.') {
    decimalSeen_ = true;
  } else if (isDigit(ch)) {
    std::string& digits = decimalSeen_ ? fractionDigits_ : integerDigits_;
    const size_t limit = decimalSeen_ ? kMaxFractionDigits : kMaxIntegerDigits;
    if (digits.size() < limit) digits.push_back(static_cast<char>(ch));
  } else {
    return false;
  }
  showEntry();
  return true;
}

// Only a digit opens an entry; a point or Backspace before one does nothing here. Typing 7100 and
// then PgUp first sends the entry, after which handleStepKeys tunes on from 7100 kHz.
void ControlPanel::handleTypedEntry(const toolkit::KeyDownEvent& key) {
  if (isDigit(key.charCode())) entryActive_ = true;
  if (!entryActive_ || editEntry(key)) return;
  // Any other key ends the entry; it then goes on to its own handling.
  endEntry();
}

void ControlPanel::endEntry() {
  // sendFrame takes the frequency from the readout, so the entry has to be shown first and its
  // digits cleared afterwards.
  showEntry();
  (void)sendFrame();
  integerDigits_.clear();
  fractionDigits_.clear();
  decimalSeen_ = false;
  entryActive_ = false;
}

bool ControlPanel::wheelOverReadout(const toolkit::Event& event) const {
  return event.what == toolkit::evMouseWheel &&
         (frequencyReadout_->containsMouse(event) || bfoReadout_->containsMouse(event));
}

// Each pass waits for the due time and lets the link resume; a request to terminate is checked
// before every wait.
void ControlPanel::waitForTheLine() {
  toolkit::Application* app = application();
  if (app == nullptr) return;
  while (const std::optional<int64_t> due = link_.frameDueMs()) {
    if (terminationRequested()) return;
    app->waitKeepingInput(*due);
    link_.resume();
  }
}

void ControlPanel::handleStepKeys(uint16_t keyCode) {
  for (const StepKey& k : kStepKeys) {
    if (k.keyCode == keyCode) {
      if (frequencyReadout_->Tune(k.step)) (void)sendFrame();
      return;
    }
  }
  if (keyCode == toolkit::kb::kGrayPlus || keyCode == toolkit::kb::kGrayMinus) {
    // The clamp keeps the index inside the table: a cursorDigit of 0 counts as 1 and tunes by 10,
    // while 4 tunes by 10,000.
    const int32_t step =
        kTuningStep[static_cast<size_t>(std::clamp<int>(frequencyReadout_->cursorDigit, 1, 7))];
    tuneContinuously(keyCode == toolkit::kb::kGrayPlus ? step : -step);
  }
}

void ControlPanel::waitForTheFrameTime() {
  toolkit::Application* app = application();
  if (app == nullptr) return;
  while (const std::optional<int64_t> due = link_.frameDueMs()) {
    const int64_t left = *due - app->clock().monotonicMs();
    if (left > 0 && app->waitForInput(left)) return;
    // The loop's idle work may have handed it over already; without it, this does.
    link_.resume();
  }
}

void ControlPanel::pauseBetweenSteps() {
  if (toolkit::Application* app = application()) app->waitForInput(kPauseMs);
}

bool ControlPanel::inputPending() {
  toolkit::Application* app = application();
  // Without an event source nothing could ever stop the run: one step only.
  if (app == nullptr) return true;
  return app->eventAvail() || terminationRequested();
}

// Input is tested after the step, so one key press makes a step even when more input already
// waits. A step that Tune refuses ends the run. Steps larger than 10 add the pause to the frame
// time.
void ControlPanel::tuneContinuously(int32_t step) {
  stopTuning_ = false;
  while (!stopTuning_) {
    if (frequencyReadout_->Tune(step)) {
      (void)sendFrame();
      waitForTheFrameTime();
      if (std::abs(step) > 10) pauseBetweenSteps();
    } else {
      stopTuning_ = true;
    }
    if (inputPending()) stopTuning_ = true;
  }
  stopTuning_ = false;
}

void ControlPanel::handleEvent(toolkit::Event& event) {
  if (event.what == toolkit::evBroadcast) {
    switch (event.message.command) {
      case cmPanelChanged:
        (void)sendFrame();
        break;
      case cmSetPanelData:
        // With a null infoPtr the record buffer takes the place of the caller's PanelData, here
        // and in cmGetPanelData.
        if (const auto* setting = static_cast<const PanelData*>(event.message.infoPtr)) {
          takeSetting(encodePanelData(*setting));
        } else {
          takeSetting(recordBuffer_.Panel);
        }
        break;
      case cmGetPanelData:
        if (auto* setting = static_cast<PanelData*>(event.message.infoPtr)) {
          *setting = panelData();
        } else {
          putPanelDataIntoRecordBuffer();
        }
        break;
      case cmTypeFrequency:
        if (event.message.infoPtr != nullptr) {
          // Copied before clearEvent and select, so the entry does not depend on what they do to
          // the event.
          const toolkit::KeyDownEvent key =
              *static_cast<const toolkit::KeyDownEvent*>(event.message.infoPtr);
          clearEvent(event);
          select();
          handleTypedEntry(key);
        }
        break;
      default:
        break;
    }
  } else if (event.what == toolkit::evKeyDown) {
    handleTypedEntry(event.keyDown);
    handleStepKeys(event.keyDown.keyCode);
  } else if (wheelOverReadout(event)) {
    // A notch tunes from what the readout shows, as a step key does after an entry; it
    // waits for the line, so that each notch's step goes out in a frame of its own.
    if (entryActive_) endEntry();
    waitForTheLine();
  }
  // Broadcasts reach the controls through this call, which is how cmRefreshPanel gets to the BFO
  // scale. A wheel notch also takes effect here, after the wait above.
  Dialog::handleEvent(event);
}

}  // namespace pr2250
