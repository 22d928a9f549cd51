// SPDX-License-Identifier: GPL-3.0-or-later
// What the HEARD window costs the event loop over a log of 100,000 holds: each step the
// loop takes for it (opening the window, the first and the last page, a page down, a
// find that walks the whole log, a find by frequency, a look after the writer added a
// hold, a delete) and the STATION box's "last heard", timed by the wall clock on a
// headless screen. Prints the longest of each over a few runs, and the longest of all.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "heard/heard_db.h"
#include "heard_window/heard_window.h"
#include "platform/system/temp_dir.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"

namespace {

namespace kb = toolkit::kb;
using pr2250::HeardDb;
using pr2250::HeardRow;

constexpr int kRows = 100'000;
constexpr int kRuns = 5;
constexpr int64_t kJan4 = 1'799'020'800'000;

double nowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// 100,000 holds a night's run apart, 30 s each, on 500 frequencies; every third recorded.
void fillLog(const std::string& path) {
  std::string reason;
  { auto made = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason); }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO heard(start_utc,end_utc,frequency_hz,mode,comment,peak_db,"
                     "mean_db,floor_db,recording,locked_out,state,ended) "
                     "VALUES(?,?,?,'USB',?,20,12,-50,?,0,'done','quiet')",
                     -1, &s, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const int64_t start = kJan4 + int64_t{i} * 60'000;
    const std::string a = pr2250::isoUtc(start), b = pr2250::isoUtc(start + 30'000);
    const std::string comment = "Station " + std::to_string(i % 500) + " VOLMET";
    const std::string recording = std::to_string(i) + ".flac";
    sqlite3_bind_text(s, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, b.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, 3'000'000 + (i % 500) * 10'000);
    sqlite3_bind_text(s, 4, comment.c_str(), -1, SQLITE_TRANSIENT);
    if (i % 3 == 0) {
      sqlite3_bind_text(s, 5, recording.c_str(), -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(s, 5);
    }
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // The writer's open makes the index by frequency.
  auto writer = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
}

struct Figure {
  const char* what;
  double longestMs = 0;
};

}  // namespace

int main() {
  platform::TempDir dir;
  const std::string path = dir.file(pr2250::kHeardFileName);
  const double fillStart = nowMs();
  fillLog(path);
  std::printf("heard_window_bench: %d rows written in %.0f ms\n", kRows, nowMs() - fillStart);
  std::string reason;
  auto writer = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
  auto review = HeardDb::open(path, HeardDb::Access::kReview, &reason);
  if (writer == nullptr || review == nullptr) {
    std::printf("heard_window_bench: cannot open the log: %s\n", reason.c_str());
    return 1;
  }
  toolkit::HeadlessEnvironment env(120, 50);
  toolkit::Application app({env.screen, env.input, env.clock});

  std::vector<Figure> figures = {{"open the window (count, first page, draw)"},
                                 {"End: the oldest page"},
                                 {"Home: the newest page"},
                                 {"PgDn"},
                                 {"F3: a text no hold holds (the whole log)"},
                                 {"F3: a frequency"},
                                 {"a look after the writer added a hold"},
                                 {"Del: a hold, answered Yes"},
                                 {"STATION box: last heard of an entry"}};
  const auto timed = [](Figure& f, const std::function<void()>& step) {
    const double start = nowMs();
    step();
    f.longestMs = std::max(f.longestMs, nowMs() - start);
  };
  for (int run = 0; run < kRuns; ++run) {
    pr2250::HeardWindow* window = nullptr;
    timed(figures[0], [&] {
      window = app.desktop()->insert(std::make_unique<pr2250::HeardWindow>(
          toolkit::Rect{0, 0, 120, 48},
          pr2250::HeardWindowServices{review.get(), "", dir.file("heard"), nullptr, nullptr}));
      app.processPendingInput();
    });
    const auto key = [&](uint16_t code) {
      env.input.key(code);
      app.processPendingInput();
    };
    timed(figures[1], [&] { key(kb::kCtrlPgDn); });
    timed(figures[2], [&] { key(kb::kCtrlPgUp); });
    timed(figures[3], [&] { key(kb::kPgDn); });
    window->findNext("Station 0 VOLMET");  // the query F3 repeats; finds at once
    // Nothing holds it: the whole log is walked, and a message box says so.
    env.input.key(kb::kEnter);
    timed(figures[4], [&] { window->findNext("Station 499 VOLMET x"); });
    timed(figures[5], [&] { window->findNext("3010"); });
    HeardRow row;
    row.startUtcMs = kJan4 + int64_t{kRows + run} * 60'000;
    row.endUtcMs = row.startUtcMs + 1000;
    row.frequencyHz = 7'000'000;
    row.mode = "USB";
    writer->insert(row);
    env.clock.advanceMs(pr2250::HeardWindow::kRefreshMs);
    timed(figures[6], [&] {
      window->refresh(env.clock.monotonicMs());
      app.processPendingInput();
    });
    key(kb::kPgDn);
    timed(figures[7], [&] {
      env.input.key(kb::kDel);
      env.input.type("y");
      app.processPendingInput();
    });
    timed(figures[8], [&] {
      std::optional<int64_t> end;
      review->lastHeard(3'000'000 + (run * 37 % 500) * 10'000, "USB", &end);
    });
    app.desktop()->destroy(window);
    app.processPendingInput();
  }
  double longest = 0;
  for (const Figure& f : figures) {
    std::printf("heard_window_bench: %-45s longest %7.2f ms\n", f.what, f.longestMs);
    if (f.what != figures[4].what) longest = std::max(longest, f.longestMs);
  }
  std::printf(
      "heard_window_bench: longest loop iteration for the window over %d rows: %.2f ms "
      "(a find that walks them all: %.2f ms)\n",
      kRows, longest, figures[4].longestMs);
  return 0;
}
