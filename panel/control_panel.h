// SPDX-License-Identifier: GPL-3.0-or-later
// ControlPanel: the modeless dialog that shows and edits the receiver's complete
// setting and sends it to the receiver as a command frame on every accepted change.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "database/frequency_record.h"
#include "link/panel_data.h"
#include "link/serial_link.h"
#include "panel/bfo_readout.h"
#include "panel/database_dialog_ref.h"
#include "panel/frequency_readout.h"
#include "panel/panel_clusters.h"
#include "panel/spin_input_line.h"
#include "platform/toolkit/dialog.h"

namespace pr2250 {

class ControlPanel : public toolkit::Dialog {
 public:
  // The receiver address (0..63) each frame is encoded for, asked afresh per frame.
  using AddressSource = std::function<int32_t()>;

  static constexpr PanelData kInitialData{10'000'000, 128, 5, 2, 1, 0};

  // Builds the panel with its controls and the initial data, placed at column 40,
  // row 0 of its owner-to-be, with the frequency readout as its current control.
  // `link`, `lastSent` (the data of the last frame accepted for sending, all zero before
  // the first), `recordBuffer` (the record through which the database dialog and the
  // panel exchange a setting) and `database` (told of the frequency the operator moved
  // to) are borrowed and must outlive the panel. The caller inserts the panel into the
  // desktop; nothing is sent until the first change.
  ControlPanel(SerialLink& link, AddressSource receiverAddress, PanelData& lastSent,
               FrequencyRecord& recordBuffer, const DatabaseDialogRef& database);

  void handleEvent(toolkit::Event& event) override;

  // Encodes the controls' data and, when the encoding is accepted, sends the frame.
  // True when a frame went out.
  bool sendFrame();
  // The controls' data as they stand now.
  PanelData panelData();
  // Shows `setting` (kept from the last run) and sends it once, so the receiver matches
  // the screen; the database list follows its frequency. Call once the panel is in its
  // owner.
  void restoreSetting(const PanelData& setting);

  FrequencyReadout* frequencyReadout() const { return frequencyReadout_; }
  BfoReadout* bfoReadout() const { return bfoReadout_; }
  ModeCluster* modeCluster() const { return modeCluster_; }
  FilterCluster* filterCluster() const { return filterCluster_; }
  AgcCluster* agcCluster() const { return agcCluster_; }
  SpinInputLine* spinField() const { return spinField_; }

  // The typed kilohertz entry.
  bool entryActive() const { return entryActive_; }
  bool decimalSeen() const { return decimalSeen_; }
  const std::string& integerDigits() const { return integerDigits_; }

 private:
  void insertControls();
  // Puts `hertz` into the record buffer and tells the database dialog, which follows it.
  void noticeFrequencyMoved(int32_t hertz);
  // Shows the setting and sends it.
  void takeSetting(const PanelDataBytes& setting);
  void putPanelDataIntoRecordBuffer();
  void handleTypedEntry(const toolkit::KeyDownEvent& key);
  // Shows and sends the typed value, and clears the entry.
  void endEntry();
  // Applies an editing key of the entry; false when the key is not one.
  bool editEntry(const toolkit::KeyDownEvent& key);
  int32_t entryValue() const;
  void showEntry();
  void handleStepKeys(uint16_t keyCode);
  // One step per frame the line can carry: each waits for the previous frame's time.
  void tuneContinuously(int32_t step);
  // Serves the event loop until the frame just asked for has had its time on the line,
  // or input arrives.
  void waitForTheFrameTime();
  // Waits up to 500 ms, less when input arrives.
  void pauseBetweenSteps();
  // A notch of the wheel over the frequency readout or the BFO scale shown.
  bool wheelOverReadout(const toolkit::Event& event) const;
  // Serves the event loop, keeping the input that arrives, until no frame waits for its
  // time: the next frame then goes out at once instead of replacing one not yet sent.
  void waitForTheLine();
  // The pending-event test; runs the application's idle work when nothing waits.
  bool inputPending();

  SerialLink& link_;
  AddressSource receiverAddress_;
  PanelData& lastSent_;
  FrequencyRecord& recordBuffer_;
  const DatabaseDialogRef& database_;

  FrequencyReadout* frequencyReadout_ = nullptr;
  BfoReadout* bfoReadout_ = nullptr;
  ModeCluster* modeCluster_ = nullptr;
  FilterCluster* filterCluster_ = nullptr;
  AgcCluster* agcCluster_ = nullptr;
  SpinInputLine* spinField_ = nullptr;

  PanelData initial_ = kInitialData;
  PanelData current_;
  bool entryActive_ = false;
  bool decimalSeen_ = false;
  std::string integerDigits_;   // at most 5 kilohertz digits before the point
  std::string fractionDigits_;  // at most 2 digits after it
  bool stopTuning_ = false;
};

}  // namespace pr2250
