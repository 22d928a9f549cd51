// SPDX-License-Identifier: GPL-3.0-or-later
// The HEARD window's side of heard.sqlite: pages of rows newest first, finding, removing,
// and when an entry was last heard. The loop calls these, so each is one walk of an index
// and none waits for the writer's lock.
#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "heard/heard_db.h"
#include "heard/sqlite_statement.h"

namespace pr2250 {
namespace {

// The start as the file keeps it, which is what the order compares.
std::string startKey(const HeardRow& row) { return isoUtc(row.startUtcMs); }

}  // namespace

bool HeardDb::prepareReview(std::string* reason) {
  // Never waits: a locked log is said at once, and the loop goes on.
  sqlite3_busy_timeout(db_, 0);
  sqlite3_wal_autocheckpoint(db_, 0);
  if (!exec("PRAGMA synchronous=NORMAL")) {
    *reason = error_;
    return false;
  }
  return true;
}

int64_t HeardDb::dataVersion() {
  Statement s(db_, "PRAGMA data_version");
  if (!s.ok() || s.step() != SQLITE_ROW) return -1;
  return sqlite3_column_int64(s.get(), 0);
}

bool HeardDb::countRows(int64_t* count) {
  Statement s(db_, "SELECT count(*) FROM heard");
  if (!s.ok()) return fail(s.code());
  if (s.step() != SQLITE_ROW) return fail(s.code());
  *count = sqlite3_column_int64(s.get(), 0);
  return true;
}

bool HeardDb::newestRows(int64_t offset, int limit, std::vector<HeardRow>* rows, int64_t count) {
  // SQLite steps over an offset one row at a time: the far half is counted from its end.
  const bool fromOldest = count >= 0 && offset > count / 2;
  const int64_t first = fromOldest ? std::max<int64_t>(count - offset - limit, 0) : offset;
  const int64_t take = fromOldest ? count - offset - first : limit;
  const std::string sql =
      HeardRowColumns(version_) +
      (fromOldest ? "ORDER BY start_utc,id" : "ORDER BY start_utc DESC,id DESC") +
      " LIMIT ? OFFSET ?";
  Statement s(db_, sql.c_str());
  if (!s.ok()) return fail(s.code());
  s.integer(1, std::max<int64_t>(take, 0));
  s.integer(2, first);
  const size_t before = rows->size();
  while (s.step() == SQLITE_ROW) {
    // A row with unreadable times keeps its place, so that places stay counts of rows.
    HeardRow row = HeardRowAt(s.get()).value_or(HeardRow{});
    row.id = sqlite3_column_int64(s.get(), 0);
    rows->push_back(std::move(row));
  }
  if (fromOldest) std::reverse(rows->begin() + static_cast<long>(before), rows->end());
  return s.code() == SQLITE_DONE || fail(s.code());
}

bool HeardDb::placeOf(const HeardRow& row, int64_t* place) {
  Statement s(db_, "SELECT count(*) FROM heard WHERE start_utc>?1 OR (start_utc=?1 AND id>?2)");
  if (!s.ok()) return fail(s.code());
  s.text(1, startKey(row));
  s.integer(2, row.id);
  if (s.step() != SQLITE_ROW) return fail(s.code());
  *place = sqlite3_column_int64(s.get(), 0);
  return true;
}

bool HeardDb::findRow(const std::optional<HeardRow>& after,
                      const std::function<bool(const HeardRow&)>& matches,
                      std::optional<HeardRow>* found) {
  found->reset();
  const auto search = [&](const char* where, bool bound) {
    const std::string sql = HeardRowColumns(version_) + where + " ORDER BY start_utc DESC,id DESC";
    Statement s(db_, sql.c_str());
    if (!s.ok()) return fail(s.code());
    if (bound) {
      s.text(1, startKey(*after));
      s.integer(2, after->id);
    }
    while (s.step() == SQLITE_ROW) {
      std::optional<HeardRow> row = HeardRowAt(s.get());
      if (row && matches(*row)) {
        *found = std::move(row);
        return true;
      }
    }
    return s.code() == SQLITE_DONE || fail(s.code());
  };
  if (!after) return search("", false);
  // The older rows first, then round from the newest to `after` itself.
  if (!search("WHERE start_utc<?1 OR (start_utc=?1 AND id<?2)", true)) return false;
  if (*found) return true;
  return search("WHERE start_utc>?1 OR (start_utc=?1 AND id>=?2)", true);
}

bool HeardDb::removeRow(int64_t id, std::optional<std::string>* recording) {
  recording->reset();
  if (!exec("BEGIN IMMEDIATE")) return false;
  Statement s(db_, "SELECT recording FROM heard WHERE id=?");
  bool ok = s.ok();
  if (ok) {
    s.integer(1, id);
    if (s.step() == SQLITE_ROW && sqlite3_column_type(s.get(), 0) != SQLITE_NULL)
      *recording = columnText(s.get(), 0);
    ok = s.code() == SQLITE_ROW || s.code() == SQLITE_DONE;
  }
  if (!ok) {
    fail(s.code());
    exec("ROLLBACK");
    return false;
  }
  Statement d(db_, "DELETE FROM heard WHERE id=?");
  if (d.ok()) d.integer(1, id);
  if (!d.ok() || d.step() != SQLITE_DONE) {
    fail(d.code());
    exec("ROLLBACK");
    return false;
  }
  if (exec("COMMIT")) return true;
  const std::string why = error_;
  exec("ROLLBACK");
  error_ = why;
  return false;
}

bool HeardDb::nearestHeard(int32_t frequencyHz, std::optional<int32_t>* nearestHz) {
  nearestHz->reset();
  Statement s(db_,
              "SELECT (SELECT max(frequency_hz) FROM heard WHERE frequency_hz<=?1),"
              "(SELECT min(frequency_hz) FROM heard WHERE frequency_hz>=?1)");
  if (!s.ok()) return fail(s.code());
  s.integer(1, frequencyHz);
  if (s.step() != SQLITE_ROW) return fail(s.code());
  std::optional<int64_t> below, above;
  if (sqlite3_column_type(s.get(), 0) != SQLITE_NULL) below = sqlite3_column_int64(s.get(), 0);
  if (sqlite3_column_type(s.get(), 1) != SQLITE_NULL) above = sqlite3_column_int64(s.get(), 1);
  const auto hz = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  if (below && above) {
    *nearestHz = hz(frequencyHz - *below < *above - frequencyHz ? *below : *above);
  } else if (below || above) {
    *nearestHz = hz(below ? *below : *above);
  }
  return true;
}

bool HeardDb::lastHeard(int32_t frequencyHz, const std::string& mode,
                        std::optional<int64_t>* endUtcMs) {
  endUtcMs->reset();
  Statement s(db_, "SELECT max(end_utc) FROM heard WHERE frequency_hz=? AND mode=?");
  if (!s.ok()) return fail(s.code());
  s.integer(1, frequencyHz);
  s.text(2, mode);
  if (s.step() != SQLITE_ROW) return fail(s.code());
  if (sqlite3_column_type(s.get(), 0) != SQLITE_NULL)
    *endUtcMs = parseIsoUtc(columnText(s.get(), 0));
  return true;
}

}  // namespace pr2250
