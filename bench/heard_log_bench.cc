// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log's cost to the event loop: the longest loop iteration (the squelch's
// service and the scan's tick) over 100 holds of 48 kHz audio without a log, with the log
// on its thread, with the log and the recordings on theirs as --audio --record has them,
// and, to show why the log has a thread, with the same writes made on the loop; each also
// while another program holds the database's write lock for a second at a time. Then
// pr2250rc-db heard --summary over 100,000 rows. Prints figures; the fake clock paces
// the audio, the wall clock times the work.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "database/keyed_collection.h"
#include "dbtool/commands.h"
#include "heard/heard_log.h"
#include "platform/audio/fake_audio_source.h"
#include "platform/system/fake_clock.h"
#include "platform/system/temp_dir.h"
#include "recording/hold_recorder.h"
#include "scan/audio_squelch.h"
#include "scan/synthetic_audio.h"

namespace {

using pr2250::HeardDb;
using pr2250::HeardLog;
using pr2250::HeardRow;
using pr2250::HoldEnd;
using pr2250::HoldInfo;
using pr2250::HoldListener;

constexpr int kRate = 48'000;
constexpr int kHolds = 100;
constexpr int kSliceMs = 20;

double nowUs() {
  return std::chrono::duration<double, std::micro>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The log's writes made on the loop itself.
class LoopLog : public HoldListener {
 public:
  explicit LoopLog(std::unique_ptr<HeardDb> db) : db_(std::move(db)) {}
  void holdStarted(const HoldInfo& hold) override {
    row_ = pr2250::heardRowOf(hold);
    db_->insert(row_);
    last_ = hold.nowUtcMs;
  }
  void holdGoesOn(const HoldInfo& hold) override {
    if (hold.nowUtcMs - last_ < HeardLog::kUpdateEveryMs) return;
    last_ = hold.nowUtcMs;
    db_->updateEnd(row_.id, hold.nowUtcMs, hold.peakAboveFloorDb, hold.meanAboveFloorDb,
                   hold.floorDb);
  }
  void holdEnded(const HoldInfo& hold, HoldEnd why) override {
    HeardRow row = pr2250::heardRowOf(hold);
    row.id = row_.id;
    row.ended = pr2250::endName(why);
    db_->complete(row);
  }

 private:
  std::unique_ptr<HeardDb> db_;
  HeardRow row_;
  int64_t last_ = 0;
};

// Another program that takes the write lock for a second, every few seconds.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) : thread_([this, path] { run(path); }) {}
  ~LockHolder() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    while (!stop_) {
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    sqlite3_close(db);
  }
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Figures {
  double maxUs = 0;
  double p999Us = 0;
  double meanUs = 0;
};

// 100 holds of 12 s of tone after 1 s of noise, with a hang time of 1 s.
Figures run(HoldListener* listener) {
  platform::FakeClock clock;
  platform::FakeAudioSource source(kRate);
  pr2250::SyntheticAudio audio(kRate, -40);
  pr2250::AudioSquelch squelch(source, clock);
  squelch.setSettings({true, 6, 1, 0});
  squelch.setListener(listener);
  std::vector<double> times;
  const auto slice = [&](bool tone) {
    clock.advanceMs(kSliceMs);
    source.queue(tone ? audio.tone(kSliceMs, 20) : audio.noise(kSliceMs));
    const double start = nowUs();
    squelch.service();
    squelch.holdAtTick();
    times.push_back(nowUs() - start);
  };
  for (int i = 0; i < 100; ++i) slice(false);
  for (int hold = 0; hold < kHolds; ++hold) {
    squelch.tuned({7'000'000 + hold * 5'000, "USB"}, {}, "bench");
    for (int i = 0; i < 1000 / kSliceMs; ++i) slice(false);
    for (int i = 0; i < 12'000 / kSliceMs; ++i) slice(true);
    for (int i = 0; i < 2000 / kSliceMs; ++i) slice(false);
  }
  squelch.leave();
  Figures f;
  std::sort(times.begin(), times.end());
  f.maxUs = times.back();
  f.p999Us = times[times.size() * 999 / 1000];
  for (double t : times) f.meanUs += t;
  f.meanUs /= static_cast<double>(times.size());
  return f;
}

std::unique_ptr<HeardDb> openLog(const std::string& path) {
  std::string reason;
  auto db = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
  if (!db) std::fprintf(stderr, "heard.sqlite: %s\n", reason.c_str());
  return db;
}

void print(const char* what, const Figures& f) {
  std::printf("%-44s %9.3f %9.3f %9.3f\n", what, f.meanUs / 1000, f.p999Us / 1000, f.maxUs / 1000);
}

void loopFigures() {
  std::printf("loop iteration over %d holds (ms)              mean     p99.9       max\n", kHolds);
  print("no log", run(nullptr));
  for (const bool locked : {false, true}) {
    {
      platform::TempDir dir;
      const std::string path = dir.file(pr2250::kHeardFileName);
      HeardLog log(openLog(path));
      std::unique_ptr<LockHolder> holder;
      if (locked) holder = std::make_unique<LockHolder>(path);
      print(locked ? "log on its thread, another program's lock" : "log on its thread", run(&log));
    }
    {
      platform::TempDir dir;
      const std::string path = dir.file(pr2250::kHeardFileName);
      const std::string folder = dir.file("heard");
      std::filesystem::create_directory(folder);
      pr2250::HoldRecorder recorder(folder, int64_t{2048} << 20);
      HeardLog log(openLog(path));
      log.setRecordings(std::nullopt, [&recorder] { return recorder.recordingName(); });
      // The recorder first, as the console tells them: the row names the recording.
      pr2250::HoldListeners both;
      both.add(&recorder);
      both.add(&log);
      std::unique_ptr<LockHolder> holder;
      if (locked) holder = std::make_unique<LockHolder>(path);
      print(locked ? "log and recordings, another program's lock" : "log and recordings on theirs",
            run(&both));
    }
    {
      platform::TempDir dir;
      const std::string path = dir.file(pr2250::kHeardFileName);
      LoopLog log(openLog(path));
      std::unique_ptr<LockHolder> holder;
      if (locked) holder = std::make_unique<LockHolder>(path);
      print(locked ? "writes on the loop, another program's lock" : "writes on the loop",
            run(&log));
    }
  }
}

void summaryFigures() {
  platform::TempDir dir;
  const std::string path = dir.file(pr2250::kHeardFileName);
  openLog(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO heard(start_utc,end_utc,frequency_hz,mode,comment,peak_db,"
                     "mean_db,floor_db,recording,locked_out,state,ended) "
                     "VALUES(?,?,?,'USB','Volmet',20,10,-50,NULL,0,'done','quiet')",
                     -1, &insert, nullptr);
  constexpr int64_t kStart = 1'799'020'800'000;
  for (int i = 0; i < 100'000; ++i) {
    const int64_t start = kStart + int64_t{i} * 30'000;
    const std::string from = pr2250::isoUtc(start), to = pr2250::isoUtc(start + 12'000);
    sqlite3_bind_text(insert, 1, from.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, to.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, 3'000'000 + (i % 500) * 5'000);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  double best = 1e18;
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::istringstream in;
    std::ostringstream out, err;
    const double start = nowUs();
    pr2250::dbtool::RunDbTool({"-C", dir.path(), "heard", "--summary"},
                              platform::TextCharset::kUtf8, in, out, err);
    best = std::min(best, nowUs() - start);
  }
  std::printf("pr2250rc-db heard --summary over 100,000 rows: %.1f ms (best of 5; goal 200)\n",
              best / 1000);
}

}  // namespace

int main() {
  loopFigures();
  summaryFigures();
}
