// SPDX-License-Identifier: GPL-3.0-or-later
// A night's unattended monitoring on the fake clock: the whole console in one process, its
// audio an hour of a receiver's band (scan/band_audio.h) on five entries where stations
// come and go, its holds going to a real heard.sqlite and real recordings. What the test
// fed (which entry was tuned when, and when its station was keyed) is held against the
// log, the recordings, the HEARD window (opened over the scan a minute before the end) and
// pr2250rc-db heard --summary. Figures are printed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/preset_record.h"
#include "app/remote_app.h"
#include "database/database_fixtures.h"
#include "database/file_layout.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "dbtool/commands.h"
#include "heard/heard_db.h"
#include "heard/heard_log.h"
#include "heard_window/heard_window.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"
#include "recording/hold_recorder.h"
#include "scan/audio_squelch.h"
#include "scan/band_audio.h"
#include "scan/scan_fixture.h"

namespace pr2250 {
namespace {

namespace fs = std::filesystem;
using band::BandEntry;
using band::Emission;
using band::Schedule;

constexpr int kRate = 8000;
constexpr int64_t kNightMs = 3'600'000;
constexpr int64_t kServiceMs = 100;  // as ALSA's period
constexpr int kHangSeconds = 5;      // the listening scan's defaults
constexpr int kMaxHoldSeconds = 90;
// 2027-01-04T02:40:00Z: the hour runs into the next.
constexpr int64_t kNightStartUtcMs = 1'799'020'800'000 + 2 * 3'600'000 + 40 * 60'000;
constexpr int64_t kHourMs = 3'600'000;
// When the operator opens the HEARD window over the running scan.
constexpr int64_t kReviewMs = kNightMs - 60'000;

// One entry of the database and what the band has on it.
struct Station {
  int32_t hertz;
  const char* mode;       // the database's
  uint16_t receiverMode;  // the panel's: 0 USB, 2 AM, 4 CW
  BandEntry band;
};

Schedule overs(int64_t onMin, int64_t onMax, int64_t offMin, int64_t offMax) {
  Schedule s;
  s.kind = Schedule::Kind::kOvers;
  s.onMinMs = onMin;
  s.onMaxMs = onMax;
  s.offMinMs = offMin;
  s.offMaxMs = offMax;
  return s;
}
Schedule periodic(int64_t on, int64_t off, int64_t phase) {
  Schedule s;
  s.kind = Schedule::Kind::kPeriodic;
  s.onMs = on;
  s.offMs = off;
  s.phaseMs = phase;
  return s;
}

BandEntry on(bool am, Emission emission, double snrDb, Schedule schedule = {}) {
  BandEntry e;
  e.am = am;
  e.emission = emission;
  e.snrDb = snrDb;
  e.schedule = schedule;
  return e;
}

std::vector<Station> stations() {
  return {
      // A CW station working a few long contacts.
      {3'500'000, "CW", 4, on(false, Emission::kCw, 15, overs(20'000, 60'000, 60'000, 300'000))},
      // An empty channel.
      {5'000'000, "AM", 2, on(true, Emission::kNone, 0)},
      // A phone net: short overs with pauses.
      {7'100'000, "USB", 0, on(false, Emission::kSsb, 15, overs(4'000, 12'000, 20'000, 120'000))},
      // A beacon on for 15 s every two minutes.
      {10'000'000, "USB", 0, on(false, Emission::kBeatNote, 15, periodic(15'000, 105'000, 40'000))},
      // A phone station with long overs, past the maximum hold.
      {14'230'000, "USB", 0,
       on(false, Emission::kSsb, 15, overs(30'000, 150'000, 120'000, 600'000))},
  };
}

// The frequency a command frame carries: BCD digits of 10 Hz in bytes 1..3 and bits 1..0
// of byte 4.
int32_t frameHertz(const uint8_t* f) {
  const int digits[7] = {f[1] & 0xF, f[1] >> 4, f[2] & 0xF, f[2] >> 4,
                         f[3] & 0xF, f[3] >> 4, f[4] & 0x3};
  int32_t tens = 0;
  for (int i = 6; i >= 0; --i) tens = tens * 10 + digits[i];
  return tens * 10;
}

// When the receiver was tuned to an entry, in ms of the audio.
struct Visit {
  size_t entry;
  int64_t fromMs;
};

// The receiver's audio as a sound card gives it, a period at a time on the fake clock,
// from the entry the console last tuned by a frame on the serial line.
class BandAudioSource : public platform::AudioSource {
 public:
  BandAudioSource(band::BandReceiver& receiver, const platform::Clock& clock,
                  const platform::FakeSerialDevice& line, std::vector<int32_t> hertz)
      : receiver_(receiver),
        clock_(clock),
        line_(line),
        hertz_(std::move(hertz)),
        startMs_(clock.monotonicMs()) {}

  int rate() const override { return receiver_.rate(); }
  void service(std::vector<int16_t>& samples) override {
    followTheLine();
    const int64_t owed = clock_.monotonicMs() - startMs_ - receiver_.nowMs();
    if (owed <= 0) return;
    const std::vector<int16_t> more = receiver_.next(owed);
    samples.insert(samples.end(), more.begin(), more.end());
  }
  bool capturing() const override { return true; }
  const std::string& lostReason() const override { return none_; }
  std::optional<int64_t> dueMs() const override {
    return startMs_ + receiver_.nowMs() + kServiceMs;
  }
  void appendPollFds(std::vector<pollfd>&) const override {}
  uint64_t pollFdsGeneration() const override { return 0; }
  void pollResults(std::span<const pollfd>) override {}

  const std::vector<Visit>& visits() const { return visits_; }

 private:
  void followTheLine() {
    const std::vector<uint8_t>& bytes = line_.written();
    for (; read_ + 8 <= bytes.size(); read_ += 8) {
      const auto at = std::find(hertz_.begin(), hertz_.end(), frameHertz(&bytes[read_]));
      if (at == hertz_.end()) continue;
      const auto entry = static_cast<size_t>(at - hertz_.begin());
      if (!visits_.empty() && visits_.back().entry == entry) continue;
      receiver_.tune(entry);
      visits_.push_back({entry, receiver_.nowMs()});
    }
  }

  band::BandReceiver& receiver_;
  const platform::Clock& clock_;
  const platform::FakeSerialDevice& line_;
  std::vector<int32_t> hertz_;
  int64_t startMs_;
  size_t read_ = 0;
  std::vector<Visit> visits_;
  std::string none_;
};

// What a visit should have given: the station keyed from `firstMs` to `lastMs` (ms of the
// audio) while the squelch listened.
struct Expected {
  size_t entry;
  int64_t visitFromMs, visitToMs;
  int64_t firstMs, lastMs;
};

double decodedSeconds(const fs::path& file, bool* ok) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  *ok = f != nullptr && info.samplerate == 16000 && info.channels == 1;
  if (f == nullptr) return 0;
  int64_t frames = 0;
  short buffer[4096];
  for (sf_count_t n; (n = sf_read_short(f, buffer, 4096)) > 0;) frames += n;
  sf_close(f);
  return static_cast<double>(frames) / 16000;
}

std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream split(line);
  for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
  return fields;
}

std::set<int> hoursOf(int64_t fromUtcMs, int64_t toUtcMs) {
  std::set<int> hours;
  for (int64_t h = fromUtcMs / kHourMs; h <= toUtcMs / kHourMs; ++h) hours.insert(int(h % 24));
  return hours;
}

class NightRunTest : public ::testing::Test {
 protected:
  NightRunTest() {
    ObjectStream out(dir, kModeCatalogueFileName, ObjectStream::Mode::kCreate);
    const auto catalogue = BuildModeCatalogue({"AM", "CW", "USB"});
    out.putObject(catalogue.get());
    out.close();
    std::vector<fixtures::Bytes> records;
    for (const Station& s : stations_) {
      fixtures::Bytes r = fixtures::Record(s.hertz, s.mode, 0, "night");
      r[file_layout::record::kPanel + 8] = static_cast<uint8_t>(s.receiverMode);
      r[file_layout::record::kPanel + 10] = 3;  // the 8 kHz IF filter the band is heard through
      records.push_back(r);
    }
    dir.put("LISTFREQ.HRD", fixtures::Concat(records));
    const auto presets = PresetRecord{}.encode();
    dir.put("Plessey.SYS", {presets.begin(), presets.end()});
    env.clock.setUtcMs(kNightStartUtcMs);
  }

  const std::vector<Station> stations_ = stations();
  toolkit::HeadlessEnvironment env;
  platform::MemoryDataDir dir;
  platform::FakeSerialDevice device;
  SerialLink link{env.clock, device, {"/dev/com1", "/dev/com2", "/dev/com3", "/dev/com4"}};
  platform::TempDir data;
};

TEST_F(NightRunTest, AnHourOfBandAudioIsLoggedRecordedAndSummedUpAsItWasFed) {
  std::vector<BandEntry> entries;
  std::vector<int32_t> hertz;
  for (const Station& s : stations_) {
    entries.push_back(s.band);
    hertz.push_back(s.hertz);
  }
  band::BandConditions conditions;
  conditions.noiseFading = {3, 0.01};
  band::BandReceiver receiver(kRate, conditions, entries, kNightMs + 60'000, 2027);
  BandAudioSource audio(receiver, env.clock, device, hertz);

  const std::string logPath = data.file(kHeardFileName);
  const std::string folder = data.file("heard");
  fs::create_directory(folder);
  std::vector<std::string> review;  // the screen with the HEARD window
  std::vector<int32_t> enterTuned;  // what Enter there sent
  std::string reason;
  auto db = HeardDb::open(logPath, HeardDb::Access::kReadWrite, &reason);
  ASSERT_NE(db, nullptr) << reason;
  {
    HoldRecorder recorder(folder, int64_t{2048} << 20);
    HeardLog log(std::move(db));
    log.setRecordings(std::nullopt, [&recorder] { return recorder.recordingName(); });

    // The operator starts the scan over AM, CW and USB with the listening defaults, and
    // stops it and quits in the morning.
    TimedScript script(env.clock);
    script.keyAt(1'000, toolkit::altCode('S'));
    int64_t at = 1'100;
    for (const uint16_t key : {toolkit::kb::kEnter, toolkit::kb::kDown, toolkit::kb::kEnter,
                               toolkit::kb::kDown, toolkit::kb::kEnter}) {
      script.keyAt(at += 100, key);
    }
    script.keyAt(at += 100, toolkit::altCode('S'));
    // The HEARD window over the scan: what it shows, and Enter on its second line (the
    // first is the hold going on).
    std::vector<std::string> shown;
    size_t framesBeforeEnter = 0;
    std::vector<int32_t> tunedByEnter;
    script.doAt(kReviewMs - 1, [&] { log.flush(); });
    script.keyAt(kReviewMs, toolkit::kb::kF4);
    script.doAt(kReviewMs + 1'000, [&] {
      for (int y = 0; y < env.screen.size().y; ++y) shown.push_back(env.screen.rowText(y));
      framesBeforeEnter = device.written().size();
    });
    script.keyAt(kReviewMs + 1'100, toolkit::kb::kDown);
    script.keyAt(kReviewMs + 1'150, toolkit::kb::kEnter);
    script.doAt(kReviewMs + 1'200, [&] {
      const std::vector<uint8_t>& bytes = device.written();
      for (size_t i = framesBeforeEnter; i + 8 <= bytes.size(); i += 8)
        tunedByEnter.push_back(frameHertz(&bytes[i]));
    });
    script.keyAt(kReviewMs + 2'000, toolkit::kb::kEsc);
    script.keyAt(kNightMs, toolkit::kb::kEsc);
    script.keyAt(kNightMs + 100, toolkit::kb::kAltX);
    RemoteApp app({env.screen, script, env.clock},
                  {dir, link, nullptr, nullptr, nullptr, nullptr, &audio, nullptr, &log, "",
                   &recorder, logPath, folder, nullptr});
    app.run();
    EXPECT_EQ(log.offReason(), "");
    EXPECT_EQ(recorder.failure(), "");
    review = shown;
    enterTuned = tunedByEnter;
  }

  // What the audio fed: each visit of an entry with a station keyed after the squelch had
  // settled and before the scan stepped on.
  const std::vector<Visit>& visits = audio.visits();
  ASSERT_GT(visits.size(), 500u) << "the scan went round all night";
  std::vector<Expected> expected;
  for (size_t v = 0; v < visits.size(); ++v) {
    const int64_t from = visits[v].fromMs + AudioSquelch::kSettleMs;
    const int64_t to = v + 1 < visits.size() ? visits[v + 1].fromMs : receiver.nowMs();
    std::optional<int64_t> first, last;
    for (int64_t ms = from; ms < to; ++ms) {
      if (!receiver.keyedAt(ms)) continue;
      if (!first) first = ms;
      last = ms + 1;
    }
    if (first) expected.push_back({visits[v].entry, visits[v].fromMs, to, *first, *last});
  }

  std::vector<HeardRow> rows;
  {
    auto read = HeardDb::open(logPath, HeardDb::Access::kReadOnly, &reason);
    ASSERT_NE(read, nullptr) << reason;
    ASSERT_TRUE(read->list({}, &rows));
  }
  // Each row against the visit it began in.
  int matched = 0, falseRows = 0, badRecordings = 0;
  std::map<std::string, int> endedBy;
  double worstStart = 0, worstEnd = 0, worstRecording = 0, heardSeconds = 0;
  std::map<int32_t, std::vector<std::pair<int64_t, int64_t>>> heardBy;  // UTC, as fed
  std::set<size_t> visitsWithRows;
  for (const HeardRow& row : rows) {
    const int64_t startMs = row.startUtcMs - kNightStartUtcMs;
    const auto e = std::find_if(expected.begin(), expected.end(), [&](const Expected& x) {
      return startMs >= x.visitFromMs && startMs < x.visitToMs;
    });
    EXPECT_EQ(row.state, "done");
    EXPECT_EQ(row.comment, "night");
    ++endedBy[row.ended];
    if (e == expected.end()) {
      ++falseRows;
      ADD_FAILURE() << "a row where nothing was keyed: " << isoUtc(row.startUtcMs) << " "
                    << row.frequencyHz;
      continue;
    }
    const Station& s = stations_[e->entry];
    EXPECT_EQ(row.frequencyHz, s.hertz);
    EXPECT_EQ(row.mode, s.mode);
    EXPECT_TRUE(visitsWithRows.insert(static_cast<size_t>(e - expected.begin())).second)
        << "one row per visit";
    ++matched;
    // A hold that ran out at the maximum ends there, whatever was keyed after it.
    const int64_t lastMs =
        row.ended == "max-hold" ? std::min(e->lastMs, startMs + kMaxHoldSeconds * 1000) : e->lastMs;
    const double startError = double(startMs - e->firstMs) / 1000;
    const double endError = double(row.endUtcMs - kNightStartUtcMs - lastMs) / 1000;
    worstStart = std::max(worstStart, std::abs(startError));
    worstEnd = std::max(worstEnd, std::abs(endError));
    EXPECT_NEAR(startError, 0, 0.5) << isoUtc(row.startUtcMs) << " " << s.hertz;
    EXPECT_NEAR(endError, 0, 0.5) << isoUtc(row.startUtcMs) << " " << s.hertz << " " << row.ended;
    heardSeconds += double(row.endUtcMs - row.startUtcMs) / 1000;
    heardBy[s.hertz].push_back({kNightStartUtcMs + e->firstMs, kNightStartUtcMs + lastMs});

    // The recording: a second before the row, but not before the step that tuned the
    // entry, to the hold's end.
    ASSERT_TRUE(row.recording.has_value());
    bool decodes = false;
    const double length = decodedSeconds(fs::path(folder) / *row.recording, &decodes);
    if (!decodes) ++badRecordings;
    EXPECT_TRUE(decodes) << *row.recording;
    const double holdSeconds = row.ended == "quiet"
                                   ? double(row.endUtcMs - row.startUtcMs) / 1000 + kHangSeconds
                               : row.ended == "max-hold" ? kMaxHoldSeconds
                                                         : -1;
    if (holdSeconds >= 0) {
      const double preRoll = std::min(1.0, double(startMs - e->visitFromMs) / 1000);
      const double error = length - (preRoll + holdSeconds);
      worstRecording = std::max(worstRecording, std::abs(error));
      EXPECT_NEAR(error, 0, 0.3) << *row.recording << " " << row.ended;
    }
  }
  // Visits whose station was keyed long enough before the scan stepped must have a row.
  int missed = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& x = expected[i];
    if (x.firstMs > x.visitToMs - 1000 || visitsWithRows.count(i) != 0) continue;
    ++missed;
    ADD_FAILURE() << "no row for " << stations_[x.entry].hertz << " keyed from "
                  << isoUtc(kNightStartUtcMs + x.firstMs);
  }
  std::string ends;
  for (const auto& [why, n] : endedBy) ends += " " + std::to_string(n) + " " + why;
  std::printf(
      "night's run: %zu visits, %zu with a station keyed, %zu rows (%d matched, %d where "
      "nothing was keyed; ended:%s), %d missed; %.1f s heard; worst start %.3f s, end %.3f s, "
      "recording length %.3f s off; %d recordings do not decode\n",
      visits.size(), expected.size(), rows.size(), matched, falseRows, ends.c_str(), missed,
      heardSeconds, worstStart, worstEnd, worstRecording, badRecordings);
  EXPECT_GT(endedBy["max-hold"], 0) << "a station on past the maximum hold";
  EXPECT_EQ(falseRows, 0);
  EXPECT_EQ(missed, 0);

  // The HEARD window a minute before the end: the holds newest first, from the newest one
  // then, a line each; Enter tuned its entry; the scan went on.
  std::vector<const HeardRow*> listed;
  for (const std::string& screenRow : review) {
    for (const HeardRow& row : rows) {
      // By its start: the hold held then has grown since.
      if (screenRow.find(heardLine(row, 19)) != std::string::npos) listed.push_back(&row);
    }
  }
  const HeardRow* newest = nullptr;
  for (const HeardRow& row : rows) {
    if (row.startUtcMs < kNightStartUtcMs + kReviewMs) newest = &row;
  }
  ASSERT_GE(listed.size(), 10u) << "the window's lines";
  EXPECT_EQ(listed.front(), newest) << "the newest hold first, the one held then";
  for (size_t i = 1; i < listed.size(); ++i)
    EXPECT_EQ(listed[i], listed[i - 1] - 1) << "each hold once, newest first";
  ASSERT_NE(listed[1]->frequencyHz, listed[0]->frequencyHz);
  EXPECT_NE(std::find(enterTuned.begin(), enterTuned.end(), listed[1]->frequencyHz),
            enterTuned.end())
      << "Enter tuned the hold's entry";
  EXPECT_GT(visits.back().fromMs, kReviewMs + 2'000) << "the scan went on under the window";
  std::printf("night's run: the HEARD window showed %zu holds, newest first from %s\n",
              listed.size(), isoUtc(listed.front()->startUtcMs).c_str());

  // The morning's review: the summary per frequency against what was fed.
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(dbtool::RunDbTool({"-C", data.path(), "heard", "--summary", "--format", "csv"},
                              platform::TextCharset::kUtf8, in, out, err),
            dbtool::kExitOk)
      << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "frequency_hz,mode,holds,seconds,first_utc,last_utc,hours_utc\r");
  std::set<int32_t> summed;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = csvFields(line);
    ASSERT_EQ(f.size(), 7u) << line;
    const int32_t hz = std::stoi(f[0]);
    summed.insert(hz);
    const auto& fed = heardBy[hz];
    ASSERT_FALSE(fed.empty()) << hz << " was never keyed while the scan listened";
    double fedSeconds = 0;
    std::set<int> hoursInner, hoursOuter;
    for (const auto& [from, to] : fed) {
      fedSeconds += double(to - from) / 1000;
      for (int h : hoursOf(from + 500, std::max(from + 500, to - 500))) hoursInner.insert(h);
      for (int h : hoursOf(from - 500, to + 500)) hoursOuter.insert(h);
    }
    const int64_t first = fed.front().first, last = fed.back().second;
    EXPECT_EQ(std::stoul(f[2]), fed.size()) << hz << " holds";
    EXPECT_NEAR(std::stod(f[3]), fedSeconds, 0.5 * static_cast<double>(fed.size())) << hz;
    EXPECT_NEAR(double(*parseIsoUtc(f[4]) - first) / 1000, 0, 0.5) << hz << " first";
    EXPECT_NEAR(double(*parseIsoUtc(f[5]) - last) / 1000, 0, 0.5) << hz << " last";
    std::set<int> hours;
    std::istringstream hourText(f[6]);
    for (std::string run; hourText >> run;) {
      const size_t dash = run.find('-');
      const int a = std::stoi(run.substr(0, dash));
      const int b = dash == std::string::npos ? a : std::stoi(run.substr(dash + 1));
      for (int h = a; h <= b; ++h) hours.insert(h);
    }
    EXPECT_TRUE(std::includes(hoursOuter.begin(), hoursOuter.end(), hours.begin(), hours.end()) &&
                std::includes(hours.begin(), hours.end(), hoursInner.begin(), hoursInner.end()))
        << hz << " hours " << f[6];
    std::printf("night's run summary: %s  (fed: %zu holds, %.1f s)\n", line.c_str(), fed.size(),
                fedSeconds);
  }
  std::set<int32_t> keyed;
  for (const auto& [hz, fed] : heardBy) keyed.insert(hz);
  EXPECT_EQ(summed, keyed) << "every frequency heard, and none other";
}

}  // namespace
}  // namespace pr2250
