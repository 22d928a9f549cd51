// SPDX-License-Identifier: GPL-3.0-or-later
// The application in one process on the headless screen: start-up over data files
// in memory, the fatal path, the scan-timer relay, and what shutdown writes.
#include "app/remote_app.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/preset_record.h"
#include "database/database_fixtures.h"
#include "database/frequency_index.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "database_window/database_dialog.h"
#include "gadgets/clock_view.h"
#include "gadgets/scan_timer_commands.h"
#include "link/frame_builder.h"
#include "panel/control_panel.h"
#include "panel/database_dialog_ref.h"
#include "platform/audio/fake_audio_source.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/memory_data_dir.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"
#include "scan/audio_squelch.h"
#include "scan/dwell_time_source.h"
#include "scan/scan_dialog.h"

namespace pr2250 {
namespace {

// Runs the whole application over an in-memory folder, a fake serial device and a headless screen
// and clock, then checks what reached the screen, the serial line and the files. Input is queued
// first and handled by processPendingInput() or run(); the queued Alt-X is what ends run(). The
// shutdown work happens in the application's destructor, so tests that look at saved files,
// warnings or the kept state close an inner scope before checking. Presets, last sent data, dwell
// time, audio settings and lockouts are globals that outlive an application, so the fixture or the
// test itself puts them back.
class FixedDwell : public DwellTimeSource {
 public:
  explicit FixedDwell(int16_t seconds) : seconds_(seconds) {}
  int16_t dwellTime() const override { return seconds_; }

 private:
  int16_t seconds_;
};

class RemoteAppTest : public ::testing::Test {
 protected:
  RemoteAppTest() {
    ObjectStream out(dir, kModeCatalogueFileName, ObjectStream::Mode::kCreate);
    const auto catalogue = BuildModeCatalogue({"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"});
    out.putObject(catalogue.get());
    out.close();
    dir.put("LISTFREQ.HRD", {});
    const auto presets = PresetRecord{}.encode();
    dir.put("Plessey.SYS", {presets.begin(), presets.end()});
  }

  toolkit::HeadlessEnvironment env;
  platform::MemoryDataDir dir;
  platform::FakeSerialDevice device;
  // The link works with the clock and the device above, so it is declared after them and destroyed
  // before them. The paths stand for COM1 to COM4 in order; the default presets select the third,
  // which is why tests expect /dev/com3 and COM3.
  SerialLink link{env.clock, device, {"/dev/com1", "/dev/com2", "/dev/com3", "/dev/com4"}};
};

TEST_F(RemoteAppTest, StartsWithTheScreenAndWritesTheFilesAtShutdown) {
  {
    RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
    ASSERT_TRUE(app.started());
    EXPECT_FALSE(dir.exists("FREQLIST.NDX")) << "rebuilt, in memory only";
    EXPECT_EQ(link.devicePath(), "/dev/com3");
    app.processPendingInput();
    EXPECT_NE(env.screen.find("PLESSEY PR 2250 REMOTE CONTROL"), std::nullopt);
    EXPECT_EQ(env.screen.text(71, 0, 2), "10") << "the clock shows the fake clock's hour";
    env.input.key(toolkit::kb::kAltX);
    EXPECT_EQ(app.run(), toolkit::cmQuit);
    EXPECT_TRUE(device.written().empty()) << "no frame at start-up";
  }
  EXPECT_EQ(dir.contents("FREQLIST.NDX").size(), 11u);
  EXPECT_EQ(dir.contents("Plessey.SYS").size(), PresetRecord::kSize);
}

TEST_F(RemoteAppTest, MissingPresetsShowTheFatalBoxAndClearTheRunningPointer) {
  dir.remove("Plessey.SYS").ok();
  env.input.key(toolkit::kb::kEnter);
  {
    RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
    EXPECT_FALSE(app.started());
    EXPECT_EQ(app.clockGadget, nullptr) << "nothing of the screen is built";
  }
  EXPECT_EQ(dir.contents("Plessey.SYS").size(), PresetRecord::kSize) << "written with defaults";
}

TEST_F(RemoteAppTest, TheDatabaseDialogJoinsTheDesktopAfterThePanelWithTheFocus) {
  dir.put("LISTFREQ.HRD", fixtures::Concat({fixtures::Record(14'235'670, "RTTY"),
                                            fixtures::Record(7'000'000, "USB")}));
  {
    RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
    app.processPendingInput();
    const auto& windows = app.desktop()->subviews();
    ASSERT_GE(windows.size(), 3u);
    auto* database = dynamic_cast<DatabaseDialog*>(windows.back().get());
    ASSERT_NE(database, nullptr) << "in front";
    EXPECT_NE(dynamic_cast<ControlPanel*>(windows[windows.size() - 2].get()), nullptr);
    EXPECT_EQ(app.databaseDialog(), database);
    EXPECT_TRUE(database->list->getState(toolkit::sfFocused));
    EXPECT_EQ(env.screen.text(3, 4, 16), " 7.000.000  USB ");
    EXPECT_EQ(env.screen.text(3, 5, 16), "14.235.670  RTTY");
    env.input.key(toolkit::kb::kAltX);
    EXPECT_EQ(app.run(), toolkit::cmQuit);
  }
}

TEST_F(RemoteAppTest, AResizeLaysTheDesktopOutAgainWithTheStationBoxWhereItFits) {
  dir.put("LISTFREQ.HRD",
          fixtures::Concat({fixtures::Record(14'235'670, "RTTY", 0, "Coast station\r\nWeather"),
                            fixtures::Record(7'000'000, "USB")}));
  RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
  app.processPendingInput();
  auto* database = static_cast<DatabaseDialog*>(app.databaseDialog());
  ASSERT_NE(database, nullptr);
  const auto resize = [&](toolkit::Point size) {
    toolkit::InputEvent event;
    event.kind = toolkit::InputEvent::Kind::kResize;
    env.screen.setSize(size);
    env.input.push(event);
    app.processPendingInput();
  };
  EXPECT_EQ(env.screen.find("STATION"), std::nullopt) << "no room at 80 x 25";
  resize({120, 40});
  EXPECT_EQ(database->getBounds(), (toolkit::Rect{0, 0, 80, 38}));
  EXPECT_EQ(env.screen.text(80, 1, 2), "\xda\xc4") << "the panel at the top right";
  env.input.key(toolkit::kb::kDown);
  app.processPendingInput();
  const std::optional<toolkit::Point> station = env.screen.find(" STATION ");
  ASSERT_NE(station, std::nullopt);
  EXPECT_EQ(station->y, 30) << "under the panel";
  EXPECT_EQ(env.screen.text(82, 31, 16), "14.235.670  RTTY");
  EXPECT_EQ(env.screen.text(82, 32, 13), "Coast station");
  EXPECT_EQ(env.screen.text(82, 33, 7), "Weather");
  EXPECT_EQ(env.screen.text(29, 5, 13), "Coast station") << "the list's third column";
  resize({80, 25});
  EXPECT_EQ(database->getBounds(), (toolkit::Rect{0, 0, 40, 23}));
  EXPECT_EQ(env.screen.find("STATION"), std::nullopt);
  EXPECT_EQ(env.screen.text(3, 5, 16), "14.235.670  RTTY");
  env.input.key(toolkit::kb::kAltX);
  EXPECT_EQ(app.run(), toolkit::cmQuit);
}

TEST_F(RemoteAppTest, FailedIndexSaveLeavesOneWarningAndTheRestOfTheShutdownRuns) {
  // Given a disk that fills up while the index is written, should leave one warning for
  // after the terminal is restored, and still write Plessey.SYS.
  platform::FaultyDataDir full(&dir);
  full.failOn(platform::FileOp::kWrite, ENOSPC, "FREQLIST.NDX");
  std::vector<std::string> warnings;
  {
    RemoteApp app({env.screen, env.input, env.clock}, {full, link, &warnings});
    app.presets().ReceiverAddress = 12;
    env.input.key(toolkit::kb::kAltX);
    app.run();
    EXPECT_TRUE(warnings.empty());
  }
  EXPECT_EQ(warnings,
            std::vector<std::string>{"FREQLIST.NDX: the index could not be saved (No "
                                     "space left on device); the next start rebuilds it"});
  EXPECT_FALSE(dir.exists("FREQLIST.NDX"));
  EXPECT_EQ(dir.contents("Plessey.SYS")[0], 12) << "the presets are still written";
}

TEST_F(RemoteAppTest, ScanTimerBroadcastsSetAndClearTheClocksTick) {
  RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
  ASSERT_NE(app.clockGadget, nullptr);
  // A stop before any start is harmless.
  toolkit::message(&app, toolkit::evBroadcast, cmScanTimerStop);
  EXPECT_EQ(app.clockGadget->tickInterval(), 0);
  FixedDwell dwell(7);
  // message() returns the object that handled the broadcast, so the comparison shows that the
  // application itself took it. The interval is read from the dwell source passed along with it.
  EXPECT_EQ(toolkit::message(&app, toolkit::evBroadcast, cmScanTimerStart, &dwell), &app);
  EXPECT_EQ(app.clockGadget->tickInterval(), 7);
  // The fake clock has not moved, so a tick here cannot come from seven seconds having passed.
  app.processPendingInput();
  EXPECT_FALSE(app.clockGadget->lastTick().isNever()) << "the first tick comes at once";
  toolkit::message(&app, toolkit::evBroadcast, cmScanTimerStop);
  EXPECT_EQ(app.clockGadget->tickInterval(), 0);
  // Stopping also forgets the last tick, so a later start ticks at once again and does not wait
  // out an interval.
  EXPECT_TRUE(app.clockGadget->lastTick().isNever());
  env.input.key(toolkit::kb::kAltX);
  app.run();
}

TEST_F(RemoteAppTest, RestoresTheKeptStateSendingTheSettingOnceAndKeepsItAgainAtShutdown) {
  // Given the state of a last run (14,235.67 kHz CW, two marked modes, one of them no
  // longer in the catalogue, a dwell time and a field of a later version), should show
  // and send that setting once, mark the mode it knows, and keep all of it at shutdown.
  dir.put("LISTFREQ.HRD", fixtures::Concat({fixtures::Record(7'000'000, "USB"),
                                            fixtures::Record(14'235'670, "RTTY"),
                                            fixtures::Record(20'000'000, "AM")}));
  ConsoleState kept;
  kept.folder = "/data";
  kept.panel = PanelData{14'235'670, 200, 4, 1, 2, 0};
  kept.scanModes = {"RTTY", "GONE"};
  kept.dwellTime = 7;
  kept.otherFields = {{"audio-device", "hw:1"}};
  ConsoleState final;
  {
    RemoteApp app({env.screen, env.input, env.clock}, {dir, link, nullptr, nullptr, &kept, &final});
    app.processPendingInput();
    const auto frame = encodeCommandFrame(*kept.panel, app.presets().ReceiverAddress);
    EXPECT_EQ(device.written(), std::vector<uint8_t>(frame->bytes.begin(), frame->bytes.end()));
    EXPECT_EQ(app.lastSentData(), *kept.panel);
    EXPECT_NE(env.screen.find("14.235.67"), std::nullopt);
    const StringKeyCollection* modes = app.database().ModeCatalogue.get();
    EXPECT_TRUE(ModeSelectedAt(modes, FindMode(modes, "RTTY").position));
    EXPECT_EQ(app.scanState().lastDwellTime, 7);
    ASSERT_NE(app.databaseDialog(), nullptr);
    EXPECT_EQ(static_cast<DatabaseDialog*>(app.databaseDialog())->list->focused, 1)
        << "the list follows the setting";
    env.input.key(toolkit::kb::kAltX);
    app.run();
  }
  EXPECT_EQ(final.panel, kept.panel);
  EXPECT_EQ(final.scanModes, std::vector<std::string>{"RTTY"});
  EXPECT_EQ(final.dwellTime, 7);
  EXPECT_EQ(final.otherFields, kept.otherFields);
}

TEST_F(RemoteAppTest, AChangedMarkIsKeptAtOnceAndNotOnlyAtShutdown) {
  // Given a run that marks a mode, should hand the state with it to keepState at the next
  // idle call, so that a run ended by an I/O error or a kill loses no mark; an idle call
  // with nothing changed keeps nothing.
  std::vector<ConsoleState> keptNow;
  ConsoleState final;
  final.folder = "/data";
  RemoteApp app({env.screen, env.input, env.clock},
                {dir, link, nullptr, nullptr, nullptr, &final, nullptr,
                 [&keptNow](const ConsoleState& state) { keptNow.push_back(state); }});
  app.idle();
  EXPECT_TRUE(keptNow.empty());
  StringKeyCollection* modes = app.database().ModeCatalogue.get();
  SetModeSelectedAt(modes, FindMode(modes, "RTTY").position, true);
  app.idle();
  app.idle();
  ASSERT_EQ(keptNow.size(), 1u);
  EXPECT_EQ(keptNow[0].scanModes, std::vector<std::string>{"RTTY"});
  EXPECT_EQ(keptNow[0].folder, "/data");
}

TEST_F(RemoteAppTest, ARebuiltIndexFlagsTheMarkedModesAgainAndIsSaidUntilAKey) {
  // Given records without FREQLIST.NDX (the run before was killed) and RTTY kept marked,
  // should flag the RTTY entry as the last scan start did and say on the status line that
  // the index was rebuilt, until the operator's first key.
  dir.put("LISTFREQ.HRD", fixtures::Concat({fixtures::Record(7'000'000, "USB"),
                                            fixtures::Record(14'235'670, "RTTY")}));
  ConsoleState kept;
  kept.folder = "/data";
  kept.scanModes = {"RTTY"};
  RemoteApp app({env.screen, env.input, env.clock}, {dir, link, nullptr, nullptr, &kept});
  ASSERT_NE(app.database().FrequencyIndex, nullptr);
  ASSERT_EQ(app.database().FrequencyIndex->count(), 2);
  EXPECT_EQ(app.database().FrequencyIndex->itemAt(0)->ScanMark, 0);
  EXPECT_EQ(app.database().FrequencyIndex->itemAt(1)->ScanMark, 1);
  app.processPendingInput();
  EXPECT_NE(env.screen.find("FREQLIST.NDX rebuilt"), std::nullopt) << env.screen.rowText(24);
  env.input.key(toolkit::kb::kDown);
  toolkit::Event key;
  app.getEvent(key);
  app.processPendingInput();
  EXPECT_EQ(env.screen.find("FREQLIST.NDX rebuilt"), std::nullopt) << env.screen.rowText(24);
  env.input.key(toolkit::kb::kAltX);
  app.run();
}

TEST_F(RemoteAppTest, TheListeningScansSettingsAndLockoutsComeBackAndAreKeptAgain) {
  // Given a last run's audio settings and two lockouts, should restore them, have the
  // squelch of the run while an audio source is given, and keep them at shutdown; a run
  // without audio keeps them too.
  ConsoleState kept;
  kept.folder = "/data";
  kept.stopOnSignal = false;
  kept.marginDb = 9;
  kept.hangSeconds = 5;
  kept.maxHoldSeconds = 30;
  kept.lockouts = {{7'000'000, "USB"}, {9'500'000, "AM"}};
  platform::FakeAudioSource source;
  for (platform::AudioSource* audio : {static_cast<platform::AudioSource*>(&source),
                                       static_cast<platform::AudioSource*>(nullptr)}) {
    SCOPED_TRACE(audio != nullptr ? "with audio" : "without audio");
    ConsoleState final;
    {
      RemoteApp app({env.screen, env.input, env.clock},
                    {dir, link, nullptr, nullptr, &kept, &final, audio});
      app.processPendingInput();
      EXPECT_EQ(app.scanState().squelch != nullptr, audio != nullptr);
      EXPECT_EQ(app.scanState().lastAudioSettings, (AudioScanSettings{false, 9, 5, 30}));
      EXPECT_EQ(app.scanState().lockouts.size(), 2u);
      env.input.key(toolkit::kb::kAltX);
      app.run();
    }
    EXPECT_EQ(final.stopOnSignal, false);
    EXPECT_EQ(final.marginDb, 9);
    EXPECT_EQ(final.hangSeconds, 5);
    EXPECT_EQ(final.maxHoldSeconds, 30);
    EXPECT_EQ(final.lockouts, kept.lockouts);
  }
}

TEST_F(RemoteAppTest, WithoutAKeptStateTheStartSendsNothingAndTheShutdownKeepsTheDefaults) {
  ConsoleState final;
  {
    RemoteApp app({env.screen, env.input, env.clock},
                  {dir, link, nullptr, nullptr, nullptr, &final});
    app.processPendingInput();
    env.input.key(toolkit::kb::kAltX);
    app.run();
  }
  EXPECT_TRUE(device.written().empty());
  // With nothing restored and nothing changed, the state to keep is the panel's initial setting.
  EXPECT_EQ(final.panel, ControlPanel::kInitialData);
  EXPECT_TRUE(final.scanModes.empty());
}

TEST_F(RemoteAppTest, WithoutAKeptStateAScanThatListensStartsFromLongerDwellAndHangTimes) {
  // Given no kept state, a run with audio should open the scan dialog at a dwell time of
  // 2 s and a hang time of 5 s, one without audio at 1 s; the maximum hold is 90 s. A run
  // without audio keeps no audio settings of its own.
  platform::FakeAudioSource source;
  struct Case {
    platform::AudioSource* audio;
    int16_t dwellTime;
    AudioScanSettings settings;
    std::optional<int16_t> keptHang;
  };
  const Case cases[] = {{&source, 2, {true, 6, 5, 90}, 5}, {nullptr, 1, {true, 6, 3, 90}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audio != nullptr ? "with audio" : "without audio");
    ConsoleState final;
    {
      RemoteApp app({env.screen, env.input, env.clock},
                    {dir, link, nullptr, nullptr, nullptr, &final, c.audio});
      app.processPendingInput();
      EXPECT_EQ(app.scanState().lastDwellTime, c.dwellTime);
      EXPECT_EQ(app.scanState().lastAudioSettings, c.settings);
      env.input.key(toolkit::kb::kAltX);
      app.run();
    }
    EXPECT_EQ(final.dwellTime, c.dwellTime);
    EXPECT_EQ(final.hangSeconds, c.keptHang);
  }
}

// Given a frame waiting for a stalled line, the loop should wake by its next try, and
// the idle callback hand it over once the line moves again.
TEST_F(RemoteAppTest, FrameWaitingForTheLineGoesFromTheIdleCallback) {
  RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
  app.processPendingInput();
  // Stalled only after the start has settled, so the frame sent next is the one that has to wait.
  device.stallWrites();
  const auto frame = encodeCommandFrame(ControlPanel::kInitialData, 63);
  link.SendCommandFrame(*frame);
  ASSERT_TRUE(link.resumeDueMs());
  const int64_t due = *link.resumeDueMs();
  ASSERT_TRUE(app.nextDeadlineMs());
  // The loop wakes for whichever comes first, the clock's update or the next try, so the deadline
  // may be earlier than due but not later.
  EXPECT_LE(*app.nextDeadlineMs(), due);

  device.resumeWrites();
  // The clock is moved to the time of the next try; the idle work then finds the frame due and
  // hands it over.
  env.clock.sleepUntilMs(due);
  app.processPendingInput();
  EXPECT_EQ(device.written(), std::vector<uint8_t>(frame->bytes.begin(), frame->bytes.end()));
  EXPECT_FALSE(link.frameWaiting());
  EXPECT_EQ(link.failureReport(), "");
  env.input.key(toolkit::kb::kAltX);
  app.run();
}

// Given COM3's device missing, the status line should say so in the attention colour
// from the start, and quietly name the device once a frame went out on it.
TEST_F(RemoteAppTest, StatusLineTellsHowTheLinkStands) {
  // Refused before the application is constructed, so the failure is already known when the status
  // line is first drawn.
  device.refuseOpen("No such file or directory", ENOENT);
  RemoteApp app({env.screen, env.input, env.clock}, {dir, link});
  app.processPendingInput();
  const auto at = env.screen.find("COM3 /dev/com3: no such device");
  ASSERT_TRUE(at) << env.screen.rowText(24);
  EXPECT_EQ(at->y, 24);
  EXPECT_EQ(env.screen.attrAt(at->x, 24), 0x4F);
  EXPECT_EQ(env.screen.attrAt(at->x - 1, 24), 0x4F) << "a blank before it";

  device.refuseOpen("");
  // The failure notice does not clear by itself when the device returns; sending a frame is what
  // tries the device again.
  link.SendCommandFrame(*encodeCommandFrame(ControlPanel::kInitialData, 63));
  app.processPendingInput();
  // The blank after the name matters: the failure text has a colon there, so it would not match.
  const auto quiet = env.screen.find("COM3 /dev/com3 ");
  ASSERT_TRUE(quiet) << env.screen.rowText(24);
  EXPECT_EQ(env.screen.attrAt(quiet->x, 24), 0x70);
  EXPECT_EQ(env.screen.rowText(24).find("no such device"), std::string::npos);
  env.input.key(toolkit::kb::kAltX);
  app.run();
}

// Given a long /dev/serial/by-id/ name, the status line should show it whole where the
// screen is wide enough and cut from the left, before the memory figure, where not.
TEST_F(RemoteAppTest, StatusLineGivesTheLinkTheRoomTheScreenHas) {
  const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  for (const int width : {80, 130}) {
    toolkit::HeadlessEnvironment screen(width, 25);
    // Each width gets its own screen, clock and link, while the folder and the device are shared.
    // The presets saved by the first pass still select COM3.
    SerialLink wide{screen.clock, device, {"/dev/com1", "/dev/com2", byId, "/dev/com4"}};
    RemoteApp app({screen.screen, screen.input, screen.clock}, {dir, wide});
    app.processPendingInput();
    const std::string row = screen.screen.rowText(24);
    if (width == 130) {
      EXPECT_NE(row.find("COM3 " + byId + " "), std::string::npos) << row;
    } else {
      EXPECT_EQ(row.find(byId), std::string::npos) << row;
      // The name has 62 characters; at 80 columns its first 22 give way to two points and the last
      // 40 stay. The end is kept because it tells one adapter from another.
      EXPECT_NE(row.find("COM3 ..FTDI_FT232R_USB_UART_A50285BI-if00-port0 "), std::string::npos)
          << row;
    }
    // The character ten columns from the right edge, column 70 or 120, must be a blank or a digit,
    // so no letter of the device name has run into the memory figure.
    EXPECT_EQ(row.substr(static_cast<size_t>(width) - 10, 1).find_first_not_of(" 0123456789"),
              std::string::npos)
        << "the memory figure keeps its place: " << row;
    screen.input.key(toolkit::kb::kAltX);
    app.run();
  }
}

}  // namespace
}  // namespace pr2250
