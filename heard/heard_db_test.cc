// SPDX-License-Identifier: GPL-3.0-or-later
// heard.sqlite in a temporary folder: its times, its rows through a kill, the files it
// refuses, and the rows of a hostile file.
#include "heard/heard_db.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "platform/system/second_user.h"
#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

// Exercises HeardDb on real SQLite files in temporary folders. openLog goes through the class,
// while rawSql and userVersion use a plain SQLite connection, to plant files the class did not
// write or to see what it left on disk. Rows come from aRow at offsets from this fixed instant, so
// expected times and list order can be worked out by hand. A HeardDb is closed before another
// connection changes its file. The kill test forks a child, and the test of owners is skipped
// without a second user.
constexpr int64_t kJan4 = 1'799'020'800'000;  // 2027-01-04T00:00:00Z

// Creates the file when it is missing, as sqlite3_open does, and runs the statements in turn up to
// the first that fails. A failed ASSERT_EQ leaves this function only; the calling test goes on.
void rawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

std::unique_ptr<HeardDb> openLog(const std::string& path, std::string* reason,
                                 HeardDb::Access access = HeardDb::Access::kReadWrite) {
  return HeardDb::open(path, access, reason);
}

// A hold of 1.5 s. Its id is 0 until insert() sets it, and the é takes the comment beyond ASCII,
// so a wrong encoding would show.
HeardRow aRow(int64_t startUtcMs) {
  HeardRow row;
  row.startUtcMs = startUtcMs;
  row.endUtcMs = startUtcMs + 1500;
  row.frequencyHz = 8'992'000;
  row.mode = "USB";
  row.comment = "Volmet Shannon é";
  row.peakDb = 21.5;
  row.meanDb = 12.25;
  row.floorDb = -48;
  return row;
}

TEST(HeardDbTest, UtcTimesAreIso8601WithZAndReadBack) {
  EXPECT_EQ(isoUtc(kJan4 + 3'600'000 * 3 + 15 * 60'000 + 2'120), "2027-01-04T03:15:02.120Z");
  // The first time is 10,800,000 ms for 3 hours, 900,000 for 15 minutes and 2,120 for the seconds:
  // 11,702,120. Refused are a day the month lacks, hour 24, a fraction of one digit, fields
  // without their zeros, an empty text and a tail after the date.
  const struct {
    const char* text;
    std::optional<int64_t> utc;
  } cases[] = {{"2027-01-04T03:15:02.120Z", kJan4 + 11'702'120},
               {"2027-01-04T03:15:02Z", kJan4 + 11'702'000},
               {"2027-01-04T03:15", kJan4 + 11'700'000},
               {"2027-01-04", kJan4},
               {"2027-02-30", std::nullopt},
               {"2027-01-04T24:00", std::nullopt},
               {"2027-01-04T03:15:02.1Z", std::nullopt},
               {"2027-1-4", std::nullopt},
               {"", std::nullopt},
               {"2027-01-04Zjunk", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseIsoUtc(c.text), c.utc) << c.text;
}

TEST(HeardDbTest, ARowIsWrittenBroughtUpToDateAndCompleted) {
  platform::TempDir dir;
  std::string reason;
  auto db = openLog(dir.file(kHeardFileName), &reason);
  ASSERT_TRUE(db) << reason;
  HeardRow row = aRow(kJan4);
  ASSERT_TRUE(db->insert(row));
  // Needs the id that insert() has put in `row`. The 10 s end written here must give way to the 12
  // s of complete().
  ASSERT_TRUE(db->updateEnd(row.id, kJan4 + 10'000, 25, 13, -47));
  row.endUtcMs = kJan4 + 12'000;
  row.ended = "locked-out";
  row.lockedOut = true;
  ASSERT_TRUE(db->complete(row));
  std::vector<HeardRow> rows;
  ASSERT_TRUE(db->list({}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].endUtcMs, kJan4 + 12'000);
  EXPECT_EQ(rows[0].comment, "Volmet Shannon é");
  EXPECT_EQ(rows[0].state, "done");
  EXPECT_TRUE(rows[0].lockedOut);
  EXPECT_FALSE(rows[0].recording);
  // The file's text as any other reader sees it.
  std::string raw;
  sqlite3* r = nullptr;
  // A second connection while the log is open: it shows the stored text itself, which list() would
  // have turned back into milliseconds.
  ASSERT_EQ(sqlite3_open(dir.file(kHeardFileName).c_str(), &r), SQLITE_OK);
  sqlite3_exec(
      r, "SELECT start_utc||' '||end_utc FROM heard",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0];
        return 0;
      },
      &raw, nullptr);
  // WAL mode is kept in the database file, so a connection that did not ask for it reports it too.
  std::string journal;
  sqlite3_exec(
      r, "PRAGMA journal_mode",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0];
        return 0;
      },
      &journal, nullptr);
  sqlite3_close(r);
  EXPECT_EQ(raw, "2027-01-04T00:00:00.000Z 2027-01-04T00:00:12.000Z");
  EXPECT_EQ(journal, "wal");
}

TEST(HeardDbTest, KilledMidHoldTheNextOpenCompletesTheRowAsCutAtItsLastEnd) {
  platform::TempDir dir;
  const std::string path = dir.file(kHeardFileName);
  // The parent opens the log only once the child is dead: an SQLite connection must not be carried
  // across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string reason;
    auto db = openLog(path, &reason);
    HeardRow row = aRow(kJan4);
    // _exit keeps the child out of the test runner. An exit with 3 is no signal, so WIFSIGNALED
    // below tells a failed set-up from the kill.
    if (!db || !db->insert(row) || !db->updateEnd(row.id, kJan4 + 20'000, 30, 14, -47)) _exit(3);
    // SIGKILL cannot be caught: no destructor closes the database, and the row stays open on disk.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  std::string reason;
  auto db = openLog(path, &reason);
  ASSERT_TRUE(db) << reason;
  EXPECT_EQ(db->cutOnOpen(), 1);
  std::vector<HeardRow> rows;
  ASSERT_TRUE(db->list({}, &rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].state, "cut");
  // The 20 s of the last updateEnd(), not the 1.5 s that aRow gave the inserted row.
  EXPECT_EQ(rows[0].endUtcMs, kJan4 + 20'000);
  EXPECT_EQ(rows[0].peakDb, 30);
}

TEST(HeardDbTest, AFileThatIsNotOurLogIsRefusedWithAReason) {
  const struct {
    const char* what;
    std::function<void(const platform::TempDir&)> make;
    const char* reason;
  } cases[] = {
      {"garbage",
       [](const platform::TempDir& d) {
         d.write(kHeardFileName, std::vector<uint8_t>(4096, 0x5a));
       },
       "not an SQLite database"},
      {"another program's",
       [](const platform::TempDir& d) {
         // Neither user_version nor application_id is set, so both read 0: a table of the right
         // name does not make the file ours.
         rawSql(d.file(kHeardFileName), "CREATE TABLE heard(id INTEGER, what TEXT)");
       },
       "another program's database"},
      {"newer",
       [](const platform::TempDir& d) {
         // There is no application_id here either, yet the reason given is the version, so that
         // has to be judged first.
         rawSql(d.file(kHeardFileName), "CREATE TABLE heard(x); PRAGMA user_version=3");
       },
       "made by a newer version (schema 3)"},
      {"our id, other columns",
       [](const platform::TempDir& d) {
         // The id and version are those kSchema1 sets, but the table has 2 columns where schema 1
         // has 13, so the columns must be looked at too.
         rawSql(d.file(kHeardFileName),
                "CREATE TABLE heard(id INTEGER PRIMARY KEY, start_utc TEXT);"
                "PRAGMA application_id=1347564082; PRAGMA user_version=1");
       },
       "another schema"},
      {"a folder",
       [](const platform::TempDir& d) {
         std::filesystem::create_directory(d.file(kHeardFileName));
       },
       "not a regular file"},
      {"a FIFO", [](const platform::TempDir& d) { mkfifo(d.file(kHeardFileName).c_str(), 0600); },
       "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::TempDir dir;
    c.make(dir);
    std::string reason;
    // For the FIFO this has to return at all: a plain open for reading waits until some process
    // opens the other end.
    EXPECT_FALSE(openLog(dir.file(kHeardFileName), &reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(openLog(dir.file(kHeardFileName), &reason, HeardDb::Access::kReadOnly));
  }
}

TEST(HeardDbTest, ALinkToAnotherUsersFileOrMadeByAnotherUserIsNeverWritten) {
  std::string why;
  const std::optional<platform::SecondUser> neighbour = platform::findOrMakeSecondUser(&why);
  if (!neighbour) GTEST_SKIP() << why;
  platform::TempDir dir;
  const std::string theirs = dir.file("theirs.sqlite");
  // A valid SQLite file, so that its owner and not its format is the reason for the refusal.
  rawSql(theirs, "CREATE TABLE t(x)");
  ASSERT_EQ(chown(theirs.c_str(), neighbour->uid, neighbour->gid), 0);
  const std::string log = dir.file(kHeardFileName);
  ASSERT_EQ(symlink(theirs.c_str(), log.c_str()), 0);
  std::string reason;
  EXPECT_FALSE(openLog(log, &reason));
  EXPECT_EQ(reason, "another user's file");

  // A link the neighbour made to a file of ours.
  ASSERT_EQ(unlink(log.c_str()), 0);
  const std::string ours = dir.file("ours.sqlite");
  // The temporary log closes at the end of this statement and leaves a good log of ours, so that
  // the link's owner is what the next open objects to.
  ASSERT_TRUE(openLog(ours, &reason)) << reason;
  ASSERT_EQ(symlink(ours.c_str(), log.c_str()), 0);
  // lchown changes the link itself; chown would follow it and give away ours.sqlite.
  ASSERT_EQ(lchown(log.c_str(), neighbour->uid, neighbour->gid), 0);
  EXPECT_FALSE(openLog(log, &reason));
  EXPECT_EQ(reason.rfind("a link another user made", 0), 0u) << reason;
}

TEST(HeardDbTest, RowsAnotherProgramWroteWronglyAreLeftOutNotMisread) {
  platform::TempDir dir;
  const std::string path = dir.file(kHeardFileName);
  std::string reason;
  {
    auto db = openLog(path, &reason);
    ASSERT_TRUE(db) << reason;
    HeardRow row = aRow(kJan4);
    ASSERT_TRUE(db->insert(row));
  }
  // Values go in by position, so all 15 columns of schema 2 count. The first row's times are words
  // and the second's start is a blob: both are left out. The third has a start that reads, an end
  // on the day before, a frequency beyond 32 bits, a mode and comment that are not UTF-8, and two
  // infinite levels.
  rawSql(path,
         "INSERT INTO heard VALUES(NULL,'yesterday','x',1,'USB','',0,0,0,NULL,0,'done','quiet',"
         "NULL,0);"
         "INSERT INTO heard VALUES(NULL,x'00ff','2027-01-04',1,5,x'c3','a','b','c',x'ff','yes',7,"
         "NULL,x'00',9);"
         "INSERT INTO heard VALUES(NULL,'2027-01-04T01:00:00.000Z','2027-01-03',99999999999,"
         "x'ff00',x'c3',1e999,-1e999,0,NULL,0,'done',x'00',NULL,'x')");
  auto db = openLog(path, &reason, HeardDb::Access::kReadOnly);
  ASSERT_TRUE(db) << reason;
  std::vector<HeardRow> rows;
  ASSERT_TRUE(db->list({}, &rows));
  ASSERT_EQ(rows.size(), 2u) << "the rows whose times read";
  EXPECT_EQ(rows[1].endUtcMs, rows[1].startUtcMs) << "an end before the start is the start";
  // 99,999,999,999 does not fit an int32_t; it is held at 2,147,483,647, not wrapped.
  EXPECT_EQ(rows[1].frequencyHz, INT32_MAX);
  // The length is given because the second byte is a NUL, where a constructor without it would
  // stop.
  EXPECT_EQ(rows[1].mode, std::string("\xff\0", 2));
}

// Schema 1 as the first consoles made it.
constexpr const char* kSchema1 =
    "CREATE TABLE heard(id INTEGER PRIMARY KEY,start_utc TEXT NOT NULL,end_utc TEXT NOT NULL,"
    "frequency_hz INTEGER NOT NULL,mode TEXT NOT NULL,comment TEXT NOT NULL,peak_db REAL NOT "
    "NULL,mean_db REAL NOT NULL,floor_db REAL NOT NULL,recording TEXT,locked_out INTEGER NOT "
    "NULL,state TEXT NOT NULL,ended TEXT);"
    "CREATE INDEX heard_by_start ON heard(start_utc);"
    "PRAGMA application_id=1347564082; PRAGMA user_version=1;"
    "INSERT INTO heard VALUES(NULL,'2027-01-04T03:15:02.000Z','2027-01-04T03:15:14.000Z',"
    "8992000,'USB','Volmet',20,11,-50,'20270104T031502Z_8992000_USB.flac',0,'done','quiet')";

// Asks plain SQLite, since a read-write HeardDb would change the version by opening. -1 means the
// callback did not run.
int64_t userVersion(const std::string& path) {
  int64_t version = -1;
  sqlite3* r = nullptr;
  sqlite3_open(path.c_str(), &r);
  sqlite3_exec(
      r, "PRAGMA user_version",
      [](void* out, int, char** v, char**) {
        *static_cast<int64_t*>(out) = std::stoll(v[0]);
        return 0;
      },
      &version, nullptr);
  sqlite3_close(r);
  return version;
}

TEST(HeardDbTest, ASchema1LogIsReadAsItIsAndBroughtToSchema2WhenWritten) {
  platform::TempDir dir;
  const std::string path = dir.file(kHeardFileName);
  rawSql(path, kSchema1);
  std::string reason;
  {
    auto reader = openLog(path, &reason, HeardDb::Access::kReadOnly);
    ASSERT_TRUE(reader) << reason;
    EXPECT_EQ(reader->schemaVersion(), 1);
    std::vector<HeardRow> rows;
    ASSERT_TRUE(reader->list({}, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recording, "20270104T031502Z_8992000_USB.flac");
    // Schema 1 has no column for the folder or the removal, so the reader has to supply these
    // defaults.
    EXPECT_FALSE(rows[0].recordingFolder);
    EXPECT_FALSE(rows[0].recordingRemoved);
  }
  EXPECT_EQ(userVersion(path), 1) << "reading changes nothing";
  auto db = openLog(path, &reason);
  ASSERT_TRUE(db) << reason;
  EXPECT_EQ(db->schemaVersion(), 2);
  EXPECT_EQ(userVersion(path), 2);
  HeardRow row = aRow(kJan4 + 86'400'000);
  row.recording = "20270105T000000Z_8992000_USB.flac";
  row.recordingFolder = "/srv/recordings";
  ASSERT_TRUE(db->insert(row));
  std::vector<HeardRow> rows;
  ASSERT_TRUE(db->list({}, &rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].comment, "Volmet") << "the old row kept";
  EXPECT_EQ(rows[1].recordingFolder, "/srv/recordings");
  db.reset();
  EXPECT_TRUE(openLog(path, &reason, HeardDb::Access::kReadOnly)) << "schema 2 opens: " << reason;
}

TEST(HeardDbTest, ARemovedRecordingIsMarkedInItsRowsAndNotPrunedAgain) {
  platform::TempDir dir;
  std::string reason;
  auto db = openLog(dir.file(kHeardFileName), &reason);
  ASSERT_TRUE(db) << reason;
  // The same name in the default folder and in another: only the one removed is marked.
  const struct {
    std::optional<std::string> folder;
    const char* name;
  } made[] = {{std::nullopt, "a.flac"}, {"/srv/r", "a.flac"}, {"/srv/r", "b.flac"}};
  // Starts a minute apart keep the list in the order of `made`.
  for (size_t i = 0; i < std::size(made); ++i) {
    HeardRow row = aRow(kJan4 + int64_t(i) * 60'000);
    row.recording = made[i].name;
    row.recordingFolder = made[i].folder;
    ASSERT_TRUE(db->insert(row));
    ASSERT_TRUE(db->complete(row));
  }
  ASSERT_TRUE(db->recordingRemoved({"/srv/r", "a.flac"}));
  std::vector<HeardRow> rows;
  ASSERT_TRUE(db->list({}, &rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].recordingRemoved);
  EXPECT_TRUE(rows[1].recordingRemoved);
  EXPECT_EQ(rows[1].recording, "a.flac") << "the row still names it";
  EXPECT_FALSE(rows[2].recordingRemoved);
  std::vector<HeardRecording> pruned;
  int64_t removed = 0;
  // The rows start at 0, 60,000 and 120,000 ms, all before this limit of 180,000, so three go. Two
  // recordings come back: the one marked removed is no longer there to delete.
  ASSERT_TRUE(db->prune(kJan4 + 3 * 60'000, &pruned, &removed));
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(pruned, (std::vector<HeardRecording>{{std::nullopt, "a.flac"}, {"/srv/r", "b.flac"}}));
}

}  // namespace
}  // namespace pr2250
