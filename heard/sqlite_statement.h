// SPDX-License-Identifier: GPL-3.0-or-later
// What the heard log's SQLite code shares: a statement that finalizes itself, a column's
// text, a row of the log, and the few words that say why SQLite refused.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "heard/heard_db.h"
#include "platform/system/translation.h"

namespace pr2250 {

// A statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Whether it was prepared; ask before the first step.
  bool ok() const { return code_ == SQLITE_OK; }
  int code() const { return code_; }
  sqlite3_stmt* get() const { return s_; }
  void text(int at, const std::string& v) {
    sqlite3_bind_text(s_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void integer(int at, int64_t v) { sqlite3_bind_int64(s_, at, v); }
  void real(int at, double v) { sqlite3_bind_double(s_, at, v); }
  // Steps once: SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return code_ = sqlite3_step(s_); }

 private:
  sqlite3_stmt* s_ = nullptr;
  int code_;
};

inline std::string columnText(sqlite3_stmt* s, int at) {
  const unsigned char* text = sqlite3_column_text(s, at);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(s, at))};
}

// The columns HeardRowAt() reads, from a log of `version`: schema 1 made no recording elsewhere
// and removed none.
inline std::string HeardRowColumns(int version) {
  return std::string(
             "SELECT id,start_utc,end_utc,frequency_hz,mode,comment,peak_db,mean_db,floor_db,"
             "recording,locked_out,state,ended,") +
         (version == 1 ? "NULL,0" : "recording_folder,recording_removed") + " FROM heard ";
}

// The row under the statement's cursor, its columns as HeardRowColumns() names them; none for a
// row whose times another program wrote wrongly.
inline std::optional<HeardRow> HeardRowAt(sqlite3_stmt* st) {
  const std::optional<int64_t> start = parseIsoUtc(columnText(st, 1));
  const std::optional<int64_t> end = parseIsoUtc(columnText(st, 2));
  if (!start || !end) return std::nullopt;
  HeardRow row;
  row.id = sqlite3_column_int64(st, 0);
  row.startUtcMs = *start;
  row.endUtcMs = std::max(*start, *end);
  const int64_t hz = sqlite3_column_int64(st, 3);
  row.frequencyHz = static_cast<int32_t>(std::clamp<int64_t>(hz, INT32_MIN, INT32_MAX));
  row.mode = columnText(st, 4);
  row.comment = columnText(st, 5);
  row.peakDb = sqlite3_column_double(st, 6);
  row.meanDb = sqlite3_column_double(st, 7);
  row.floorDb = sqlite3_column_double(st, 8);
  if (sqlite3_column_type(st, 9) != SQLITE_NULL) row.recording = columnText(st, 9);
  row.lockedOut = sqlite3_column_int64(st, 10) != 0;
  row.state = columnText(st, 11);
  row.ended = columnText(st, 12);
  if (sqlite3_column_type(st, 13) != SQLITE_NULL) row.recordingFolder = columnText(st, 13);
  row.recordingRemoved = sqlite3_column_int64(st, 14) != 0;
  return row;
}

// A few words for the status line and the tool's one line, in English; the console shows
// them translated in the context "heard log".
inline std::string reasonOf(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
      return platform::translatableIn("heard log", "disk full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return platform::translatableIn("heard log", "locked by another program");
    case SQLITE_CORRUPT:
      return platform::translatableIn("heard log", "damaged");
    case SQLITE_NOTADB:
      return platform::translatableIn("heard log", "not an SQLite database");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return platform::translatableIn("heard log", "cannot be written");
    case SQLITE_IOERR:
      return platform::translatableIn("heard log", "read or write error");
    default:
      return sqlite3_errstr(code);
  }
}

}  // namespace pr2250
