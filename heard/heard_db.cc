// SPDX-License-Identifier: GPL-3.0-or-later
// heard.sqlite through SQLite's C interface: the schema, its checks and the rows.
#include "heard/heard_db.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "heard/sqlite_statement.h"
#include "platform/system/link_walk.h"
#include "platform/system/translation.h"

namespace pr2250 {
namespace {

// PRAGMA application_id of our logs ("PR22"), so that a database of another program with
// a table of the same name is not taken for one.
constexpr int kApplicationId = 0x50523232;

// The column order must stay that of kColumns, because hasColumns() compares the names by
// position. SQLite keeps application_id and user_version in the database itself, so the
// transaction around this text commits them together with the table.
constexpr const char* kCreateSchema =
    "CREATE TABLE heard("
    "id INTEGER PRIMARY KEY,"
    "start_utc TEXT NOT NULL,"
    "end_utc TEXT NOT NULL,"
    "frequency_hz INTEGER NOT NULL,"
    "mode TEXT NOT NULL,"
    "comment TEXT NOT NULL,"
    "peak_db REAL NOT NULL,"
    "mean_db REAL NOT NULL,"
    "floor_db REAL NOT NULL,"
    "recording TEXT,"
    "locked_out INTEGER NOT NULL,"
    "state TEXT NOT NULL,"
    "ended TEXT,"
    "recording_folder TEXT,"
    "recording_removed INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX heard_by_start ON heard(start_utc);"
    "PRAGMA application_id=1347564082;"
    "PRAGMA user_version=2;";
// The SQL text above needs the number in decimal; this keeps it equal to the constant that
// prepareSchema() compares with.
static_assert(kApplicationId == 1347564082);

// What the HEARD window and the STATION box ask by frequency and mode. Made by the
// writer's open as well, so that a log of an earlier run has it too.
constexpr const char* kCreateFrequencyIndex =
    "CREATE INDEX IF NOT EXISTS heard_by_frequency ON heard(frequency_hz,mode,end_utc)";

// Schema 1 to 2: the columns are added at the end, as a new file has them, so that a
// reader that names its columns reads both alike.
constexpr const char* kSchema1To2 =
    "ALTER TABLE heard ADD COLUMN recording_folder TEXT;"
    "ALTER TABLE heard ADD COLUMN recording_removed INTEGER NOT NULL DEFAULT 0;"
    "PRAGMA user_version=2;";

// In table order, oldest first. A new column goes at the end here, in kCreateSchema and in an
// upgrade step, or the check of the first 13 for schema 1 no longer holds.
constexpr std::array<const char*, 15> kColumns = {
    "id",         "start_utc", "end_utc", "frequency_hz",     "mode",
    "comment",    "peak_db",   "mean_db", "floor_db",         "recording",
    "locked_out", "state",     "ended",   "recording_folder", "recording_removed"};
// The columns schema 1 has: the first ones of kColumns.
constexpr size_t kSchema1Columns = 13;

// Reads exactly `digits` decimal digits at `at`. They are checked one by one because from_chars
// would also take a minus sign, or stop early at another character and still report success.
bool readInt(const std::string& text, size_t at, size_t digits, int* out) {
  if (at + digits > text.size()) return false;
  const char* first = text.data() + at;
  for (size_t i = 0; i < digits; ++i)
    if (first[i] < '0' || first[i] > '9') return false;
  return std::from_chars(first, first + digits, *out).ec == std::errc{};
}

// Why the file at `path` may not be the log, or "" when it may; `*openPath` is the end of
// its links, opened without following any.
std::string judgeFile(const std::string& path, HeardDb::Access access, std::string* openPath) {
  platform::LinkEnd end;
  if (const platform::IoStatus walked = platform::followLinks(path, &end); !walked.ok())
    return std::strerror(walked.code);
  if (end.foreignLink) return "a link another user made (" + path + " -> " + end.path + ")";
  if (end.exists && !S_ISREG(end.status.st_mode))
    return platform::translatableIn("heard log", "not a regular file");
  // Only the modes that write need the file to be the user's own; a read-only open may look at
  // another user's log.
  if (end.exists && access != HeardDb::Access::kReadOnly && end.status.st_uid != ::geteuid())
    return platform::translatableIn("heard log", "another user's file");
  // Only kReadWrite creates a log, so the other two modes stop here when there is none.
  if (!end.exists && access != HeardDb::Access::kReadWrite) return "no log yet";
  *openPath = end.path;
  return {};
}

}  // namespace

// The text has a fixed width for years 0 to 9999, so comparing texts in SQL compares times.
// Rounding the day down keeps the time of day positive before 1970: -1 gives
// 1969-12-31T23:59:59.999Z.
std::string isoUtc(int64_t utcMs) {
  using namespace std::chrono;
  const sys_time<milliseconds> instant{milliseconds{utcMs}};
  const sys_days date = floor<days>(instant);
  const year_month_day ymd{date};
  const hh_mm_ss<milliseconds> time{instant - date};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

// Takes a date alone, or with HH:MM, then optionally seconds and exactly three digits of
// milliseconds, with or without a final Z. The result is read as UTC either way. Anything left
// over makes the whole text invalid.
std::optional<int64_t> parseIsoUtc(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  if (!readInt(text, 0, 4, &y) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
      !readInt(text, 5, 2, &mo) || !readInt(text, 8, 2, &d))
    return std::nullopt;
  size_t at = 10;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    if (!readInt(text, at + 1, 2, &h) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !readInt(text, at + 4, 2, &mi))
      return std::nullopt;
    // The separator and HH:MM are six characters, so a text such as "2024-05-01 12:30" ends at 16.
    at += 6;
    if (at < text.size() && text[at] == ':') {
      if (!readInt(text, at + 1, 2, &s)) return std::nullopt;
      at += 3;
      if (at < text.size() && text[at] == '.') {
        if (!readInt(text, at + 1, 3, &ms)) return std::nullopt;
        at += 4;
      }
    }
  }
  if (at < text.size() && text[at] == 'Z') ++at;
  if (at != text.size()) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                           day{static_cast<unsigned>(d)}};
  // ok() refuses days such as 30 February. Second 60 is let through for leap seconds and counts as
  // the first second of the next minute.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
  const milliseconds since =
      sys_days{ymd}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  return since.count();
}

// Checks the file, opens it, checks its schema and, for kReview, prepares the review. When a step
// fails the result is null and `*reason` tells why.
std::unique_ptr<HeardDb> HeardDb::open(const std::string& path, Access access,
                                       std::string* reason) {
  std::string openPath;
  if (std::string refused = judgeFile(path, access, &openPath); !refused.empty()) {
    *reason = std::move(refused);
    return nullptr;
  }
  const bool writable = access == Access::kReadWrite;
  // The links were already followed by judgeFile(), so NOFOLLOW makes the open fail if a link
  // stands there by now. NOMUTEX leaves out the connection's own lock: only one thread at a time
  // may use it.
  const int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX |
                    (writable                    ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                     : access == Access::kReview ? SQLITE_OPEN_READWRITE
                                                 : SQLITE_OPEN_READONLY);
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(openPath.c_str(), &raw, flags, nullptr);
  // SQLite usually hands out a handle even when opening fails, and it must be closed. The object
  // therefore takes it before the result is looked at.
  std::unique_ptr<HeardDb> db(new HeardDb(raw));
  if (opened != SQLITE_OK) {
    *reason = reasonOf(opened);
    return nullptr;
  }
  // The console's writes wait at most this long for a reader's lock, on the log's own
  // thread; the tool's reads as long, since the writer holds its lock only briefly.
  sqlite3_busy_timeout(raw, 2000);
  // kReview counts as not writable here, so it neither upgrades the schema nor marks the writer's
  // open rows as cut.
  if (!db->prepareSchema(writable, reason)) return nullptr;
  if (access == Access::kReview && !db->prepareReview(reason)) return nullptr;
  return db;
}

HeardDb::~HeardDb() { sqlite3_close_v2(db_); }

// Keeps the reason in error_ and returns false, so that callers can end with "return fail(code)"
// or "ok || fail(code)".
bool HeardDb::fail(int code) {
  error_ = reasonOf(code);
  return false;
}

// Runs one or more statements separated by semicolons and stops at the first that fails.
bool HeardDb::exec(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK || fail(code);
}

// Decides from the version, the application id and the number of objects whether the file is new,
// ours or foreign. Then it checks the columns, and for the writer it upgrades the file and closes
// off rows left open.
bool HeardDb::prepareSchema(bool writable, std::string* reason) {
  const auto pragmaInt = [&](const char* sql, int64_t* value) {
    Statement s(db_, sql);
    if (!s.ok()) return fail(s.code());
    if (s.step() != SQLITE_ROW) return fail(s.code());
    *value = sqlite3_column_int64(s.get(), 0);
    return true;
  };
  int64_t version = 0, application = 0, objects = 0;
  if (!pragmaInt("PRAGMA user_version", &version) ||
      !pragmaInt("PRAGMA application_id", &application) ||
      !pragmaInt("SELECT count(*) FROM sqlite_master", &objects)) {
    *reason = error_;
    return false;
  }
  if (version > kHeardSchemaVersion) {
    *reason = "made by a newer version (schema " + std::to_string(version) + ")";
    return false;
  }
  // A new file has zero in all three. Version 0 with tables or an id in it falls to the next
  // branch and is refused.
  if (version == 0 && objects == 0 && application == 0) {
    // Returns before hasColumns(), which would refuse a file without the table.
    if (!writable) return true;  // empty: nothing heard yet
    if (!exec("BEGIN IMMEDIATE") || !exec(kCreateSchema) || !exec("COMMIT")) {
      *reason = error_;
      return false;
    }
  } else if (application != kApplicationId || version < 1) {
    *reason = platform::translatableIn("heard log", "another program's database");
    return false;
  } else {
    // Set before the column check, which uses it to choose 13 or 15 columns; list() later uses it
    // to choose what to select.
    version_ = static_cast<int>(version);
  }
  if (!hasColumns(version_ == 1 ? kSchema1Columns : kColumns.size())) {
    *reason = platform::translatableIn("heard log", "another schema");
    return false;
  }
  // A schema 1 file stays as it is for these modes, with version_ at 1.
  if (!writable) return true;
  if (version_ == 1) {
    // One transaction, so that a failure halfway leaves a whole schema 1 file. The reason is
    // copied before ROLLBACK, which could replace error_ if it failed too.
    if (!exec("BEGIN IMMEDIATE") || !exec(kSchema1To2) || !exec("COMMIT")) {
      *reason = error_;
      exec("ROLLBACK");
      return false;
    }
    version_ = kHeardSchemaVersion;
  }
  // The journal mode cannot change inside a transaction, so this comes after the COMMIT. With WAL,
  // readers can go on while the writer writes. A row still open at this point was never completed
  // by the run that made it.
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
      !exec(kCreateFrequencyIndex) || !exec("UPDATE heard SET state='cut' WHERE state='open'")) {
    *reason = error_;
    return false;
  }
  // sqlite3_changes() counts the rows of the latest INSERT, UPDATE or DELETE, so the UPDATE must
  // stay last above.
  cutOnOpen_ = sqlite3_changes(db_);
  return true;
}

// True only when the table has exactly the first `count` names of kColumns, in that order. A
// missing table gives no rows, and so false.
bool HeardDb::hasColumns(size_t count) {
  Statement columns(db_, "SELECT name FROM pragma_table_info('heard') ORDER BY cid");
  if (!columns.ok()) return false;
  size_t n = 0;
  while (columns.step() == SQLITE_ROW) {
    // The count is tested first: it refuses extra columns and keeps the index inside kColumns.
    if (n >= count || columnText(columns.get(), 0) != kColumns[n]) return false;
    ++n;
  }
  return n == count;
}

// Adds the row as open, and sets `row.id` and `row.state` only on success. updateEnd() and
// complete() find the row by that id.
bool HeardDb::insert(HeardRow& row) {
  Statement s(db_,
              "INSERT INTO heard(start_utc,end_utc,frequency_hz,mode,comment,peak_db,mean_db,"
              "floor_db,recording,locked_out,state,ended,recording_folder) "
              "VALUES(?,?,?,?,?,?,?,?,?,?,'open',NULL,?)");
  if (!s.ok()) return fail(s.code());
  s.text(1, isoUtc(row.startUtcMs));
  s.text(2, isoUtc(row.endUtcMs));
  s.integer(3, row.frequencyHz);
  s.text(4, row.mode);
  s.text(5, row.comment);
  s.real(6, row.peakDb);
  s.real(7, row.meanDb);
  s.real(8, row.floorDb);
  // A parameter left unbound is NULL in SQLite, which is how a row without a recording is stored.
  if (row.recording) s.text(9, *row.recording);
  s.integer(10, row.lockedOut ? 1 : 0);
  if (row.recordingFolder) s.text(11, *row.recordingFolder);
  if (s.step() != SQLITE_DONE) return fail(s.code());
  row.id = sqlite3_last_insert_rowid(db_);
  row.state = "open";
  return true;
}

// Moves the end and the levels of a row without touching its state. An id that matches no row is
// no error: the UPDATE changes nothing and still succeeds.
bool HeardDb::updateEnd(int64_t id, int64_t endUtcMs, double peakDb, double meanDb,
                        double floorDb) {
  Statement s(db_, "UPDATE heard SET end_utc=?,peak_db=?,mean_db=?,floor_db=? WHERE id=?");
  if (!s.ok()) return fail(s.code());
  s.text(1, isoUtc(endUtcMs));
  s.real(2, peakDb);
  s.real(3, meanDb);
  s.real(4, floorDb);
  s.integer(5, id);
  return s.step() == SQLITE_DONE || fail(s.code());
}

// Writes the final values and sets the state to done. Start, frequency, mode and comment stay as
// inserted. Without a recording or folder in `row`, the column becomes NULL, even if insert() had
// filled it.
bool HeardDb::complete(const HeardRow& row) {
  Statement s(db_,
              "UPDATE heard SET end_utc=?,peak_db=?,mean_db=?,floor_db=?,locked_out=?,"
              "recording=?,state='done',ended=?,recording_folder=? WHERE id=?");
  if (!s.ok()) return fail(s.code());
  s.text(1, isoUtc(row.endUtcMs));
  s.real(2, row.peakDb);
  s.real(3, row.meanDb);
  s.real(4, row.floorDb);
  s.integer(5, row.lockedOut ? 1 : 0);
  if (row.recording) s.text(6, *row.recording);
  s.text(7, row.ended);
  if (row.recordingFolder) s.text(8, *row.recordingFolder);
  s.integer(9, row.id);
  return s.step() == SQLITE_DONE || fail(s.code());
}

// Appends the rows that overlap the filter's time span, oldest start first. With a span of 12:00
// to 13:00, a row from 11:59 to 12:01 is listed and one that starts at 13:00 is not.
bool HeardDb::list(const HeardFilter& filter, std::vector<HeardRow>* rows) {
  const std::string sql = HeardRowColumns(version_) +
                          "WHERE end_utc>=?1 AND start_utc<?2 AND (?3 IS NULL OR frequency_hz=?3) "
                          "ORDER BY start_utc,id";
  Statement s(db_, sql.c_str());
  if (!s.ok()) return fail(s.code());
  s.text(1, filter.sinceUtcMs ? isoUtc(*filter.sinceUtcMs) : std::string());
  // Every ISO 8601 time sorts before a "9" in its year's first digit.
  s.text(2, filter.untilUtcMs ? isoUtc(*filter.untilUtcMs) : std::string("a"));
  // Left unbound, ?3 is NULL, and its condition then holds for any frequency.
  if (filter.frequencyHz) s.integer(3, *filter.frequencyHz);
  while (s.step() == SQLITE_ROW) {
    // A row that another program wrote wrongly is left out rather than shown as 1970.
    if (std::optional<HeardRow> row = HeardRowAt(s.get())) rows->push_back(std::move(*row));
  }
  // The loop also ends on an error, so the last code tells the two apart. Rows read before an
  // error stay in `*rows`.
  return s.code() == SQLITE_DONE || fail(s.code());
}

// Marks the rows that name this recording in this folder. IS is needed for the folder because NULL
// = NULL is not true in SQL, and a row without a folder must match a recording without one.
// Finding no such row still counts as success.
bool HeardDb::recordingRemoved(const HeardRecording& recording) {
  Statement s(db_,
              "UPDATE heard SET recording_removed=1 WHERE recording=? AND recording_folder IS ? "
              "AND recording_removed=0");
  if (!s.ok()) return fail(s.code());
  s.text(1, recording.name);
  if (recording.folder) s.text(2, *recording.folder);
  return s.step() == SQLITE_DONE || fail(s.code());
}

// Deletes the rows that started before the given time and appends their recordings not yet marked
// removed. The list counts only when the result is true: after a failure it may hold names whose
// rows are still there.
bool HeardDb::prune(int64_t beforeUtcMs, std::vector<HeardRecording>* recordings,
                    int64_t* removed) {
  // Takes the write lock at once, so no other writer can change the rows between the SELECT and
  // the DELETE.
  if (!exec("BEGIN IMMEDIATE")) return false;
  {
    Statement s(db_,
                "SELECT recording,recording_folder FROM heard WHERE start_utc<? AND "
                "recording IS NOT NULL AND recording_removed=0");
    if (!s.ok()) {
      fail(s.code());
      exec("ROLLBACK");
      return false;
    }
    s.text(1, isoUtc(beforeUtcMs));
    while (s.step() == SQLITE_ROW) {
      HeardRecording r{std::nullopt, columnText(s.get(), 0)};
      // A NULL folder stays without a value, since recordingRemoved() tells it apart from a folder
      // with a name.
      if (sqlite3_column_type(s.get(), 1) != SQLITE_NULL) r.folder = columnText(s.get(), 1);
      recordings->push_back(std::move(r));
    }
    // Also deletes rows without a recording, so the number removed can be larger than the number
    // of recordings.
    Statement d(db_, "DELETE FROM heard WHERE start_utc<?");
    d.text(1, isoUtc(beforeUtcMs));
    if (!d.ok() || d.step() != SQLITE_DONE) {
      fail(d.code());
      exec("ROLLBACK");
      return false;
    }
    *removed = sqlite3_changes(db_);
  }
  return exec("COMMIT");
}

}  // namespace pr2250
