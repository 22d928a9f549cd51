// SPDX-License-Identifier: GPL-3.0-or-later
// A scan that stops on a signal, run through the SCAN SELECTION dialog on a headless
// screen with a fake audio source fed block by block and the fake clock: the dialog's
// extra controls, hold, hang, a restarted hang, the maximum hold, the lockout key, a
// device lost and back, and the squelch's floors kept per entry.
#include <gtest/gtest.h>

#include "platform/audio/fake_audio_source.h"
#include "scan/audio_squelch.h"
#include "scan/scan_dialog.h"
#include "scan/scan_fixture.h"
#include "scan/synthetic_audio.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using toolkit::Point;

const std::vector<std::string> kModes = {"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"};
constexpr int kRate = 8000;
constexpr int64_t kSliceMs = 100;
const uint16_t kAltS = toolkit::altCode('S');

// The scan's own test application, with the squelch served at every idle call as the
// console does.
class AudioScanApp : public ScanTestApp {
 public:
  AudioScanApp(toolkit::Environment env, ScanLog& log, AudioSquelch& squelch)
      : ScanTestApp(env, log), squelch_(squelch) {}
  void idle() override {
    squelch_.service();
    ScanTestApp::idle();
  }

 private:
  AudioSquelch& squelch_;
};

// Tells the squelch of every step, as the database dialog does, with the scan position
// as the entry's frequency; notes lockouts, and each step's time in ms after `originMs`.
class TuningRecorder : public StepRecorder {
 public:
  TuningRecorder(const platform::Clock& clock, ScanLog& log, AudioSquelch& squelch)
      : StepRecorder(clock, log),
        clock_(clock),
        squelch_(squelch),
        originMs_(clock.monotonicMs()) {}
  void handleEvent(toolkit::Event& event) override {
    const bool step =
        event.what == toolkit::evBroadcast &&
        (event.message.command == cmScanNext || event.message.command == cmScanPrevious);
    const int16_t position = scanPosition;
    StepRecorder::handleEvent(event);
    if (!step) return;
    squelch_.tuned({position, "USB"});
    stepMs.push_back(clock_.monotonicMs() - originMs_);
  }
  std::vector<int64_t> stepMs;

 private:
  const platform::Clock& clock_;
  AudioSquelch& squelch_;
  int64_t originMs_;
};

// The steps came at these times, each within `slackMs` after or a slice before: a hold
// ends with the last block judged a signal, which the detector places to a slice.
void ExpectStepsAt(const std::vector<int64_t>& actual, const std::vector<int64_t>& expected,
                   int64_t slackMs = 0) {
  ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_GE(actual[i], expected[i] - (slackMs > 0 ? kSliceMs : 0)) << "step " << i;
    EXPECT_LE(actual[i], expected[i] + slackMs) << "step " << i;
  }
}

// One run of the scan: fresh clock, screen, script, audio and squelch.
struct Rig {
  Rig() {
    db.ModeCatalogue = BuildModeCatalogue(kModes);
    db.FrequencyIndex = MakeIndex({{7'000'000, "USB", 1}, {8'000'000, "AM", 1}});
    scan.squelch = &squelch;
    app = std::make_unique<AudioScanApp>(toolkit::Environment{screen, script, clock}, log, squelch);
  }
  ~Rig() { app.reset(); }

  // Audio from `fromMs` to `toMs` in slices of 100 ms: noise, or a tone 12 dB above it.
  void feed(int64_t fromMs, int64_t toMs, bool tone) {
    for (int64_t t = fromMs; t < toMs; t += kSliceMs) {
      script.doAt(t, [this, tone] {
        source.queue(tone ? audio.tone(kSliceMs, 12) : audio.noise(kSliceMs));
      });
    }
  }
  // Tones over the [from, to) spans in ms, noise elsewhere until `endMs`, then Esc.
  void program(const std::vector<std::pair<int64_t, int64_t>>& tones, int64_t endMs) {
    int64_t t = 0;
    for (const auto& [from, to] : tones) {
      feed(t, from, false);
      feed(from, to, true);
      t = to;
    }
    feed(t, endMs, false);
    script.keyAt(endMs, kb::kEsc);
  }
  // Marks USB and starts at 30 ms: the first step comes at once, then one a dwell time
  // (1 s) after the step before, unless the entry is held.
  void startAt30() {
    script.keyAt(10, kb::kPgDn);
    script.keyAt(20, kb::kEnter);
    script.keyAt(30, kAltS);
  }
  uint16_t runDialog() {
    auto d = std::make_unique<ScanDialog>(ScanDialog::standardBounds(scan), "SCAN SELECTION", db,
                                          database.scanPosition, scan, database, *app);
    dialog = d.get();
    const uint16_t ended = app->desktop()->execView(d);
    dialog = nullptr;
    return ended;
  }
  // The steps and lockouts of the run, without the timer's lines.
  ScanLog steps() const {
    ScanLog out;
    for (const std::string& line : log)
      if (line.find("timer") == std::string::npos) out.push_back(line);
    return out;
  }

  platform::FakeClock clock;
  toolkit::HeadlessScreen screen;
  TimedScript script{clock};
  ScanLog log;
  platform::FakeAudioSource source{kRate};
  SyntheticAudio audio{kRate, -40};
  AudioSquelch squelch{source, clock};
  ScanState scan;
  OpenDatabase db;
  TuningRecorder database{clock, log, squelch};
  std::unique_ptr<AudioScanApp> app;
  ScanDialog* dialog = nullptr;
};

TEST(AudioScanTest, TheDialogGainsTheSignalControlsBelowItsButtons) {
  Rig rig;
  constexpr Point kDialogAt{28, 2};
  rig.script.doAt(1, [&] {
    const std::pair<int, const char*> rows[] = {
        {15, "         Exit         \xDC"}, {17, " [X] Stop on signal    "},
        {18, " Margin      6   dB    "},    {19, " Hang time   3   s.    "},
        {20, " Max hold    90  s.    "},
    };
    for (const auto& [row, text] : rows) {
      EXPECT_EQ(rig.screen.text(kDialogAt.x + 1, kDialogAt.y + row, 23), text) << "row " << row;
    }
  });
  rig.script.keyAt(10, kb::kEsc);
  rig.runDialog();
  EXPECT_EQ(rig.scan.lastAudioSettings, AudioScanSettings{});
}

// An entry where nothing is heard is left a dwell time after the step that tuned it; one
// held is left when the hang time after the last signal (or the maximum hold) runs out,
// and the next entry's dwell time counts from that step.
TEST(AudioScanTest, HoldsWhileASignalLastsAndStepsTheHangTimeAfter) {
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> tones;
    AudioScanSettings settings;
    int64_t endMs;
    std::vector<int64_t> stepsMs;
  };
  const std::vector<int64_t> plain = {30, 1030, 2030, 3030, 4030, 5030};
  const Case cases[] = {
      {"no signal: a step every dwell time", {}, {}, 5500, plain},
      {"a tone from 2.5 to 5.2 s: held, then a step 3 s after it, and a dwell time on",
       {{2500, 5200}},
       {},
       9500,
       {30, 1030, 2030, 8200, 9200}},
      {"a second tone restarts the hang time",
       {{2500, 3500}, {5000, 6000}},
       {},
       9500,
       {30, 1030, 2030, 9000}},
      {"a hang time of 1 s",
       {{2500, 5200}},
       {true, 6, 1, 0},
       8500,
       {30, 1030, 2030, 6200, 7200, 8200}},
      {"a hang time longer than the dwell time, after a short tone",
       {{2500, 2800}},
       {true, 6, 3, 0},
       7000,
       {30, 1030, 2030, 5800, 6800}},
      {"the maximum hold moves on, and the next entry holds afresh",
       {{2500, 12500}},
       {true, 6, 3, 4},
       12500,
       {30, 1030, 2030, 6600, 10900}},
      {"not stopping on signals: plain dwell stepping",
       {{2500, 5200}},
       {false, 6, 3, 0},
       5500,
       plain},
      {"a margin above the tone: no signal", {{2500, 5200}}, {true, 15, 3, 0}, 5500, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.scan.lastAudioSettings = c.settings;
    rig.startAt30();
    rig.program(c.tones, c.endMs);
    rig.runDialog();
    ExpectStepsAt(rig.database.stepMs, c.stepsMs, 200);
  }
}

TEST(AudioScanTest, LKeyLocksTheHeldEntryOutAndTheNextEntryHasAWholeDwellTime) {
  Rig rig;
  rig.startAt30();
  rig.program({{2500, 4300}}, 5900);
  rig.script.keyAt(4200, 'L');
  rig.runDialog();
  EXPECT_EQ(rig.steps(), ScanLog({"10:00:00 next 0", "10:00:01 next 1", "10:00:02 next 2",
                                  "10:00:04 lock out", "10:00:04 next 3", "10:00:05 next 4"}));
  ExpectStepsAt(rig.database.stepMs, {30, 1030, 2030, 4200, 5200});
}

TEST(AudioScanTest, ALostDeviceMeansDwellSteppingUntilItReturns) {
  Rig rig;
  rig.startAt30();
  rig.program({{2500, 20000}}, 9500);
  rig.script.doAt(3500, [&] { rig.source.lose("no such device"); });
  rig.script.doAt(3600, [&] {
    EXPECT_FALSE(rig.squelch.capturing());
    EXPECT_EQ(rig.squelch.lostReason(), "no such device");
    EXPECT_FALSE(rig.squelch.holding());
  });
  rig.script.doAt(6500, [&] { rig.source.bringBack(); });
  rig.runDialog();
  // Held at 3; stepping at 4, 5 and 6 while lost; back at 6.5, the tone holds again.
  EXPECT_EQ(rig.steps(), ScanLog({"10:00:00 next 0", "10:00:01 next 1", "10:00:02 next 2",
                                  "10:00:04 next 3", "10:00:05 next 4", "10:00:06 next 5"}));
  ExpectStepsAt(rig.database.stepMs, {30, 1030, 2030, 4030, 5030, 6030});
}

TEST(AudioScanTest, TheFloorIsFollowedBeforeTheFirstStep) {
  // A tone that begins as the scan starts is heard on the first entry: the noise before
  // the start set the floor.
  Rig rig;
  rig.clock.advanceMs(2000);
  rig.source.queue(rig.audio.noise(2000));
  rig.squelch.service();
  rig.squelch.tuned({1, "USB"});
  rig.clock.advanceMs(AudioSquelch::kSettleMs);
  rig.source.queue(rig.audio.tone(500, 12));
  rig.squelch.service();
  EXPECT_TRUE(rig.squelch.holding());
  EXPECT_GT(rig.squelch.levelAboveFloorDb().value_or(0), 6);
}

TEST(AudioScanTest, EachEntryKeepsItsOwnFloor) {
  Rig rig;
  AudioSquelch& squelch = rig.squelch;
  const auto visit = [&](int32_t entry, double noiseDbfs, int ms) {
    squelch.tuned({entry, "USB"});
    rig.clock.advanceMs(AudioSquelch::kSettleMs);
    rig.source.queue(SyntheticAudio(kRate, noiseDbfs, static_cast<uint32_t>(entry + ms)).noise(ms));
    squelch.service();
    return squelch.levelAboveFloorDb().value_or(99);
  };
  visit(1, -30, 2000);
  EXPECT_NEAR(visit(2, -50, 2000), 0, 3) << "the quiet entry's floor came down";
  EXPECT_NEAR(visit(1, -30, 100), 0, 3) << "back on the loud entry, its own floor";
  EXPECT_NEAR(visit(2, -50, 100), 0, 3);
  EXPECT_FALSE(squelch.holding());
}

}  // namespace
}  // namespace pr2250
