// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log's rows as the holds go, through its thread, and a log that fails going off.
#include "heard/heard_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

// Drives HeardLog with made-up holds and checks the rows that reach the disk. LogRig opens a log
// in a temporary folder; at() makes a hold as it stands at a chosen moment, and rows() flushes the
// queue, then reads the file through a second, read-only connection. The last two tests make
// writing fail, one by a lock another connection holds and one by a limit on file size in a forked
// child, and check that the row completed earlier survives.
constexpr int64_t kJan4 = 1'799'020'800'000;

struct LogRig {
  LogRig() {
    std::string reason;
    auto db = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
    EXPECT_TRUE(db) << reason;
    log = std::make_unique<HeardLog>(std::move(db));
  }
  // Without the flush the thread might not have written yet. A log that does not open gives no
  // rows.
  std::vector<HeardRow> rows() {
    log->flush();
    std::string reason;
    auto db = HeardDb::open(path, HeardDb::Access::kReadOnly, &reason);
    std::vector<HeardRow> out;
    if (db) db->list({}, &out);
    return out;
  }
  // The hold `sinceStartMs` after it started, its signal last heard `quietMs` before.
  HoldInfo at(int64_t sinceStartMs, int64_t quietMs = 0) {
    // The fourth value is when the signal was last heard, the fifth the present: at(7'500, 5'000)
    // puts them 2,500 and 7,500 ms after the start.
    HoldInfo hold{{7'000'000, "USB"},
                  "Pir\x82us",
                  kJan4,
                  kJan4 + std::max<int64_t>(0, sinceStartMs - quietMs),
                  kJan4 + sinceStartMs,
                  0,
                  20,
                  10,
                  -50};
    return hold;
  }
  // Declared before `log`, so that the log's thread is joined before the folder object is
  // destroyed.
  platform::TempDir dir;
  std::string path = dir.file(kHeardFileName);
  std::unique_ptr<HeardLog> log;
};

TEST(HeardLogTest, TheRowStartsWithTheHoldItsEndFollowsEvery10SAndItIsCompletedAtTheEnd) {
  LogRig rig;
  std::string recording = "20270104T000000Z_7000000_USB.flac";
  rig.log->setRecordings(std::nullopt, [&] { return recording; });
  rig.log->holdStarted(rig.at(0));
  recording.clear();  // the recorder's hold ended before the log hears of the end
  std::vector<HeardRow> rows = rig.rows();
  EXPECT_EQ(rows.at(0).recording, "20270104T000000Z_7000000_USB.flac");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].state, "open");
  EXPECT_EQ(rows[0].comment, "Piréus") << "CP437 0x82 in UTF-8";
  // 9,990 ms is short of kUpdateEveryMs, so nothing is queued and the end stays.
  rig.log->holdGoesOn(rig.at(9'990));
  EXPECT_EQ(rig.rows()[0].endUtcMs, kJan4);
  rig.log->holdGoesOn(rig.at(10'000, 200));
  EXPECT_EQ(rig.rows()[0].endUtcMs, kJan4 + 9'800) << "when the signal was last heard";
  // Only 5,000 ms after the last queued update, so dropped; the 17 s end comes from holdEnded().
  rig.log->holdGoesOn(rig.at(15'000));
  rig.log->holdEnded(rig.at(17'000), HoldEnd::LockedOut);
  rows = rig.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].endUtcMs, kJan4 + 17'000);
  EXPECT_EQ(rows[0].state, "done");
  EXPECT_EQ(rows[0].ended, "locked-out");
  EXPECT_TRUE(rows[0].lockedOut);
  EXPECT_EQ(rows[0].recording, "20270104T000000Z_7000000_USB.flac");
  EXPECT_EQ(rig.log->offReason(), "");
}

TEST(HeardLogTest, TheRowEndsWhenTheSignalWasLastHeardNotAtTheHangTimesEnd) {
  LogRig rig;
  rig.log->holdStarted(rig.at(0));
  // Heard for 2.5 s, then quiet through a hang time of 5 s.
  rig.log->holdEnded(rig.at(7'500, 5'000), HoldEnd::Quiet);
  const std::vector<HeardRow> rows = rig.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].endUtcMs - rows[0].startUtcMs, 2'500);
}

TEST(HeardLogTest, ARecordingTheLimitDeletedIsMarkedInItsRowInItsFolder) {
  LogRig rig;
  const std::string name = "20270104T000000Z_7000000_USB.flac";
  rig.log->setRecordings("/srv/recordings", [&] { return name; });
  rig.log->holdStarted(rig.at(0));
  rig.log->holdEnded(rig.at(3'000), HoldEnd::Quiet);
  rig.log->recordingRemoved(name);
  const std::vector<HeardRow> rows = rig.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].recording, name);
  EXPECT_EQ(rows[0].recordingFolder, "/srv/recordings");
  EXPECT_TRUE(rows[0].recordingRemoved);
}

TEST(HeardLogTest, ALogThatFailsGoesOffWithItsReasonAndKeepsItsCompleteRows) {
  LogRig rig;
  rig.log->holdStarted(rig.at(0));
  rig.log->holdEnded(rig.at(3'000), HoldEnd::Quiet);
  // The first hold must be complete on disk before the lock is taken, or its write could fail as
  // well.
  rig.log->flush();
  // Another program takes the database's write lock and keeps it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(rig.path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  rig.log->holdStarted(rig.at(60'000));
  rig.log->flush();
  EXPECT_EQ(rig.log->offReason(), "locked by another program");
  // The log is off by now, so push() drops this.
  rig.log->holdEnded(rig.at(63'000), HoldEnd::Quiet);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  const std::vector<HeardRow> rows = rig.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].state, "done");
}

TEST(HeardLogTest, AWriteTheDiskRefusesTurnsTheLogOffAndLeavesItReadable) {
  // The child's files may not grow past 256 KiB, as on a disk that fills up.
  platform::TempDir dir;
  const std::string path = dir.file(kHeardFileName);
  // An ordinary process cannot raise its hard limit again, so the limit is set in a child and not
  // in the test runner.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string reason;
    auto db = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
    if (!db) _exit(3);
    HeardLog log(std::move(db));
    HoldInfo hold{{7'000'000, "USB"}, "first", kJan4, kJan4, kJan4 + 3'000, 0, 20, 10, -50};
    log.holdStarted(hold);
    log.holdEnded(hold, HoldEnd::Quiet);
    log.flush();
    // By default SIGXFSZ kills the process; with it ignored the write fails with EFBIG, which
    // SQLite can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 400,000 bytes cannot fit in a file of at most 262,144.
    hold.comment = std::string(400'000, 'x');
    // The last signal stays at the first hold's time, so heardRowOf() raises the end to the new
    // start.
    hold.startUtcMs = hold.nowUtcMs = kJan4 + 60'000;
    log.holdStarted(hold);
    log.flush();
    const std::string off = log.offReason();
    // _exit runs no destructor, so the parent opens a log that was not closed.
    _exit(off == "disk full" || off == "read or write error" ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no log, 4: the log did not go off";
  std::string reason;
  auto db = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
  ASSERT_TRUE(db) << reason;
  std::vector<HeardRow> rows;
  ASSERT_TRUE(db->list({}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].comment, "first");
  EXPECT_EQ(rows[0].state, "done");
}

}  // namespace
}  // namespace pr2250
