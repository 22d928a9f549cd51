// SPDX-License-Identifier: GPL-3.0-or-later
// F4 and the HEARD window in the whole console on a headless screen with a fake clock:
// only with audio, from the desktop and over a running scan (which goes on), not from
// SCAN SELECTION; Enter there tunes the receiver, a frame on the serial line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/preset_record.h"
#include "app/remote_app.h"
#include "database/database_fixtures.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "heard/heard_db.h"
#include "heard/heard_log.h"
#include "platform/audio/fake_audio_source.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"
#include "scan/scan_fixture.h"
#include "scan/synthetic_audio.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

constexpr int64_t kJan4 = 1'799'020'800'000;  // 2027-01-04T00:00:00Z

class HeardKeyTest : public ::testing::Test {
 protected:
  HeardKeyTest() {
    ObjectStream out(dir, kModeCatalogueFileName, ObjectStream::Mode::kCreate);
    out.putObject(BuildModeCatalogue({"AM", "FAX", "UNKNOWN", "USB"}).get());
    out.close();
    dir.put("LISTFREQ.HRD", fixtures::Concat({fixtures::Record(5'505'000, "AM"),
                                              fixtures::Record(8'992'000, "USB", 0, "Shannon"),
                                              fixtures::Record(13'264'000, "AM")}));
    const auto presets = PresetRecord{}.encode();
    dir.put("Plessey.SYS", {presets.begin(), presets.end()});
    std::string reason;
    auto log = HeardDb::open(logPath(), HeardDb::Access::kReadWrite, &reason);
    for (const int32_t hertz : {8'992'000, 13'264'000}) {
      HeardRow row;
      row.startUtcMs = kJan4 + hertz / 1000;
      row.endUtcMs = row.startUtcMs + 5000;
      row.frequencyHz = hertz;
      row.mode = hertz == 8'992'000 ? "USB" : "AM";
      row.comment = "Shannon";
      EXPECT_TRUE(log->insert(row));
    }
  }

  std::string logPath() const { return folder.file(kHeardFileName); }
  AppServices services(platform::AudioSource* audio) {
    AppServices s{dir, link};
    s.audioSource = audio;
    if (audio != nullptr) {
      std::string reason;
      heardLog = std::make_unique<HeardLog>(
          HeardDb::open(logPath(), HeardDb::Access::kReadWrite, &reason));
      s.heardLog = heardLog.get();
    }
    s.heardLogPath = logPath();
    s.recordingsFolder = folder.file("heard");
    return s;
  }

  platform::TempDir folder;
  platform::FakeClock clock;
  toolkit::HeadlessScreen screen;
  TimedScript script{clock};
  platform::MemoryDataDir dir;
  platform::FakeSerialDevice device;
  SerialLink link{clock, device, {"/dev/com1", "/dev/com2", "/dev/com3", "/dev/com4"}};
  platform::FakeAudioSource audio;
  std::unique_ptr<HeardLog> heardLog;
};

// What F4 shows, with or without audio: the status line's row and whether the window opened.
struct F4Seen {
  std::string statusLine;
  bool windowShown = false;
};

class F4Test : public HeardKeyTest, public ::testing::WithParamInterface<bool> {
 protected:
  F4Seen pressF4(bool withAudio) {
    RemoteApp app({screen, script, clock}, services(withAudio ? &audio : nullptr));
    F4Seen seen;
    script.keyAt(100, kb::kF4);
    script.doAt(200, [&] {
      seen.statusLine = screen.rowText(24);
      seen.windowShown = screen.find("Start (UTC)").has_value();
    });
    script.keyAt(300, kb::kEsc);
    script.keyAt(400, kb::kAltX);
    app.run();
    return seen;
  }
};

TEST_P(F4Test, F4IsOnTheStatusLineAndOpensTheWindowOnlyWithAudio) {
  const bool withAudio = GetParam();
  const F4Seen seen = pressF4(withAudio);
  EXPECT_EQ(seen.statusLine.rfind(" Alt-X Exit  F1 Help  F4 Heard  ", 0) == 0, withAudio)
      << seen.statusLine;
  EXPECT_EQ(seen.statusLine.find("F4") == std::string::npos, !withAudio) << seen.statusLine;
  EXPECT_EQ(seen.windowShown, withAudio);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAudio, F4Test, ::testing::Bool());

TEST_F(HeardKeyTest, EnterInTheWindowTunesTheReceiverToTheHoldsEntry) {
  RemoteApp app({screen, script, clock}, services(&audio));
  std::string firstLine;
  script.keyAt(100, kb::kF4);
  script.doAt(200, [&] { firstLine = screen.text(2, 3, 40); });
  script.keyAt(300, kb::kEnter);
  script.doAt(400, [&] {
    EXPECT_EQ(device.written().size(), 8u) << "one frame";
    EXPECT_EQ(app.lastSentData().frequency, 13'264'000);
  });
  script.keyAt(500, kb::kDown);
  script.keyAt(600, kb::kEnter);
  script.keyAt(700, kb::kEsc);
  script.keyAt(800, kb::kAltX);
  app.run();
  EXPECT_EQ(firstLine, "2027-01-04 00:00:13    0:05  13.264.000 ");
  EXPECT_EQ(device.written().size(), 16u);
  EXPECT_EQ(app.lastSentData().frequency, 8'992'000);
}

TEST_F(HeardKeyTest, EnterOverAHeldScanEndsTheHoldSoThatWhatIsHeardThenIsNotCountedToIt) {
  // Given a scan held on a tone, Enter on a hold in the window should tune away and end the
  // hold there ("left"), not count the tone still heard to the entry the scan held.
  RemoteApp app({screen, script, clock}, services(&audio));
  SyntheticAudio sound(audio.rate(), -40);
  for (int64_t ms = 0; ms < 20'000; ms += 100) {
    script.doAt(ms, [&, ms] { audio.queue(ms >= 1'000 ? sound.tone(100, 20) : sound.noise(100)); });
  }
  const uint16_t altS = toolkit::altCode('S');
  script.keyAt(100, altS);
  script.keyAt(200, kb::kEnter);  // marks AM
  script.keyAt(300, altS);        // starts the scan on 5.505.000 AM
  bool heldBefore = false, heldAfter = true;
  script.doAt(5'000, [&] { heldBefore = app.scanState().squelch->holding(); });
  script.keyAt(5'100, kb::kF4);
  script.keyAt(5'200, kb::kEnter);  // the newest hold, 13.264.000 AM
  script.doAt(5'300, [&] { heldAfter = app.scanState().squelch->holding(); });
  script.keyAt(5'400, kb::kEsc);
  script.keyAt(5'500, kb::kEsc);
  script.keyAt(5'600, kb::kAltX);
  app.run();
  heardLog->flush();
  EXPECT_TRUE(heldBefore);
  EXPECT_FALSE(heldAfter);
  std::string reason;
  auto log = HeardDb::open(logPath(), HeardDb::Access::kReadOnly, &reason);
  std::vector<HeardRow> rows;
  ASSERT_TRUE(log->list({}, &rows));
  const auto held = std::find_if(rows.begin(), rows.end(),
                                 [](const HeardRow& r) { return r.frequencyHz == 5'505'000; });
  ASSERT_NE(held, rows.end());
  EXPECT_EQ(held->ended, "left");
  EXPECT_LE(held->endUtcMs, kJan4 + 5'200) << isoUtc(held->endUtcMs);
}

TEST_F(HeardKeyTest, F4OpensOverARunningScanWhichGoesOnButNotFromScanSelection) {
  RemoteApp app({screen, script, clock}, services(&audio));
  const uint16_t altS = toolkit::altCode('S');
  bool openedFromDialog = true;
  size_t framesAtOpen = 0;
  bool openOverScan = false;
  script.keyAt(100, altS);  // SCAN SELECTION
  script.keyAt(200, kb::kF4);
  script.doAt(300, [&] { openedFromDialog = screen.find("Start (UTC)").has_value(); });
  script.keyAt(400, kb::kEnter);  // marks AM, the first mode
  script.keyAt(500, altS);        // starts the scan
  script.keyAt(1000, kb::kF4);
  script.doAt(900, [&] {
    EXPECT_EQ(screen.rowText(24).find("F4 Heard"), std::string::npos)
        << "the scan's notice takes the label's room: " << screen.rowText(24);
  });
  script.doAt(1100, [&] {
    openOverScan = screen.find("Start (UTC)").has_value();
    framesAtOpen = device.written().size();
  });
  // Dwell times pass with the window open: the scan steps on.
  script.doAt(
      9000, [&] { EXPECT_GT(device.written().size(), framesAtOpen + 8) << "the scan stepped on"; });
  script.keyAt(9100, kb::kEsc);  // closes the window
  script.keyAt(9200, kb::kEsc);  // ends the scan
  script.keyAt(9300, kb::kAltX);
  app.run();
  EXPECT_FALSE(openedFromDialog);
  EXPECT_TRUE(openOverScan);
}

TEST_F(HeardKeyTest, TheStationBoxSaysWhenTheFocusedEntryWasLastHeardOnlyWithAudio) {
  // Given a screen tall enough for the STATION box, should say under the frequency when
  // the focused entry was last heard, and follow the log as the scan adds to it.
  for (const bool withAudio : {true, false}) {
    SCOPED_TRACE(withAudio ? "with audio" : "without audio");
    platform::FakeClock tallClock;
    toolkit::HeadlessScreen tall(80, 40);
    TimedScript tallScript{tallClock};
    RemoteApp app({tall, tallScript, tallClock}, services(withAudio ? &audio : nullptr));
    std::vector<std::string> seen;
    const auto look = [&] { seen.push_back(tall.text(42, 32, 30)); };
    tallScript.doAt(100, look);  // the first entry, 5.505.000 AM: never heard
    tallScript.keyAt(200, kb::kDown);
    tallScript.doAt(300, look);  // 8.992.000 USB
    tallScript.doAt(400, [&] {
      std::string reason;
      auto log = HeardDb::open(logPath(), HeardDb::Access::kReadWrite, &reason);
      HeardRow row;
      row.startUtcMs = kJan4 + 3'600'000;
      row.endUtcMs = row.startUtcMs + 60'000;
      row.frequencyHz = 8'992'000;
      row.mode = "USB";
      EXPECT_TRUE(log->insert(row));
    });
    tallScript.doAt(1600, look);  // a second on
    tallScript.keyAt(1700, kb::kAltX);
    app.run();
    if (withAudio) {
      EXPECT_EQ(seen, (std::vector<std::string>{"Not heard yet                 ",
                                                "Last heard 2027-01-04 00:00Z  ",
                                                "Last heard 2027-01-04 01:01Z  "}));
    } else {
      EXPECT_EQ(seen[0].find("heard"), std::string::npos) << seen[0];
    }
  }
}

}  // namespace
}  // namespace pr2250
