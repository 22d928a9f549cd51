// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the control panel on the desktop of a headless application, with a
// fake clock, input that can arrive at a given time, and a fake serial port.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/frequency_record.h"
#include "link/command_frame.h"
#include "link/frame_builder.h"
#include "link/serial_link.h"
#include "panel/control_panel.h"
#include "panel/database_dialog_ref.h"
#include "panel/panel_commands.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

// Scripted input, plus keys that become readable only once the fake clock reaches
// their time; waiting for them moves the clock on instead of sleeping.
class TimedInput : public toolkit::Input {
 public:
  TimedInput(platform::FakeClock& clock, toolkit::ScriptedInput& script)
      : clock_(clock), script_(script) {}

  void keyAt(int64_t ms, uint16_t keyCode) {
    toolkit::InputEvent e;
    e.kind = toolkit::InputEvent::Kind::kKey;
    e.keyCode = keyCode;
    later_.push_back({ms, e});
  }

  // Runs whenever the loop has to wait for input, e.g. to look at an open message box.
  std::function<void()> whileWaiting;

  bool wait(std::optional<std::chrono::milliseconds> timeout) override {
    if (!script_.empty() || laterDue()) return true;
    if (whileWaiting) whileWaiting();
    if (later_.empty()) return script_.wait(timeout);
    int64_t until = later_.front().ms;
    if (timeout) until = std::min(until, clock_.monotonicMs() + timeout->count());
    clock_.sleepUntilMs(until);
    return laterDue();
  }

  bool read(toolkit::InputEvent& out) override {
    if (script_.read(out)) return true;
    if (!laterDue()) return false;
    out = later_.front().event;
    later_.pop_front();
    return true;
  }

 private:
  struct Later {
    int64_t ms;
    toolkit::InputEvent event;
  };
  bool laterDue() const { return !later_.empty() && clock_.monotonicMs() >= later_.front().ms; }

  platform::FakeClock& clock_;
  toolkit::ScriptedInput& script_;
  std::deque<Later> later_;
};

using Frame = std::vector<uint8_t>;

// Passes writes to a FakeSerialDevice and notes, for each, the fake clock's time and
// whatever `onWrite` reports at that moment.
class RecordingDevice : public platform::SerialDevice {
 public:
  RecordingDevice(platform::FakeSerialDevice& inner, const platform::Clock& clock)
      : inner_(inner), clock_(clock) {}
  platform::SerialStatus open(const std::string& path,
                              const platform::LineSettings& settings) override {
    return inner_.open(path, settings);
  }
  platform::SerialStatus configure(const platform::LineSettings& settings) override {
    return inner_.configure(settings);
  }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  platform::WriteResult write(std::span<const uint8_t> bytes) override {
    writeTimes.push_back(clock_.monotonicMs());
    if (onWrite) onWrite();
    return inner_.write(bytes);
  }
  int outputQueueBytes() const override { return inner_.outputQueueBytes(); }

  std::vector<int64_t> writeTimes;
  std::function<void()> onWrite;

 private:
  platform::FakeSerialDevice& inner_;
  const platform::Clock& clock_;
};

// The frame of the panel's default setting (FSK, 1.2 kHz, medium, BFO 128) at
// `hertz` for address 63, from the link's encoder.
inline Frame defaultFrameAt(int32_t hertz) {
  PanelData data = ControlPanel::kInitialData;
  data.frequency = hertz;
  const auto frame = encodeCommandFrame(data, 63);
  return frame ? Frame(frame->bytes.begin(), frame->bytes.end()) : Frame{};
}

class PanelTest : public testing::Test {
 protected:
  // The panel's origin on the screen: column 40 of the desktop, which starts on row 1.
  static constexpr toolkit::Point kPanelAt{40, 1};
  static constexpr toolkit::Point kReadoutAt{41, 3};
  static constexpr toolkit::Point kBfoAt{41, 6};
  static constexpr toolkit::Point kModeAt{57, 4};
  static constexpr toolkit::Point kFilterAt{57, 11};
  static constexpr toolkit::Point kAgcAt{57, 18};

  void SetUp() override {
    link.InitSerialPort(0);
    app = std::make_unique<toolkit::Application>(toolkit::Environment{screen, input, clock});
    panel = app->desktop()->insert(std::make_unique<ControlPanel>(
        link, [this] { return receiverAddress; }, lastSent, recordBuffer, databaseDialog));
    run();
  }

  void TearDown() override { app.reset(); }

  // Handles the input, then lets the loop's deadlines pass until no frame waits for its
  // time, as the console's loop does.
  void run() {
    app->processPendingInput();
    while (const auto due = link.frameDueMs()) {
      clock.sleepUntilMs(*due);
      link.resume();
    }
  }
  void key(uint16_t keyCode) {
    script.key(keyCode);
    run();
  }
  void type(const std::string& text) {
    script.type(text);
    run();
  }
  void click(toolkit::Point where) {
    script.click(where);
    run();
  }
  // Gives the panel a setting as the database does, then forgets the frame it sent.
  void startWith(const PanelData& data) {
    recordBuffer = FrequencyRecord{};
    recordBuffer.Panel = encodePanelData(data);
    toolkit::message(app->desktop(), toolkit::evBroadcast, cmSetPanelData);
    run();
    clearFrames();
  }
  void startAt(int32_t hertz) {
    PanelData data = panel->panelData();
    data.frequency = hertz;
    startWith(data);
  }
  std::vector<Frame> frames() const {
    std::vector<Frame> all(device.writes().begin() + static_cast<long>(framesSeen_),
                           device.writes().end());
    return all;
  }
  void clearFrames() { framesSeen_ = device.writes().size(); }
  int32_t shownFrequency() { return panel->frequencyReadout()->frequency(); }

  platform::FakeClock clock;
  toolkit::HeadlessScreen screen{80, 31};
  toolkit::ScriptedInput script{clock};
  TimedInput input{clock, script};
  platform::FakeSerialDevice device{&clock};
  RecordingDevice recorder{device, clock};
  SerialLink link{clock, recorder};
  int32_t receiverAddress = 63;
  PanelData lastSent{};  // the panel's, as the application's is
  FrequencyRecord recordBuffer;
  DatabaseDialogRef databaseDialog;
  std::unique_ptr<toolkit::Application> app;
  ControlPanel* panel = nullptr;

 private:
  size_t framesSeen_ = 0;
};

}  // namespace pr2250
