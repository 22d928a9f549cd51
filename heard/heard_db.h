// SPDX-License-Identifier: GPL-3.0-or-later
// heard.sqlite: one row per hold of the listening scan, in an SQLite database that the
// sqlite3 shell and spreadsheet tools read too. The schema is a stable interface; its
// version is PRAGMA user_version.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace pr2250 {

inline constexpr const char* kHeardFileName = "heard.sqlite";
inline constexpr int kHeardSchemaVersion = 2;

// A row of the log. Times are milliseconds since 1970 UTC; the file keeps them as ISO 8601
// text with a Z ("2027-01-04T03:15:02.120Z").
struct HeardRow {
  int64_t id = 0;
  int64_t startUtcMs = 0;
  int64_t endUtcMs = 0;
  int32_t frequencyHz = 0;
  std::string mode;
  std::string comment;  // UTF-8
  double peakDb = 0;    // above the floor
  double meanDb = 0;    // above the floor
  double floorDb = 0;
  std::optional<std::string> recording;  // the file's plain name in the recordings' folder
  // Where the recording was made: an absolute folder given to --record, or none for the
  // default folder heard/ beside the log.
  std::optional<std::string> recordingFolder;
  bool recordingRemoved = false;  // the folder's size limit deleted the recording
  bool lockedOut = false;
  std::string state;  // "open" while the hold lasts, "done", or "cut" by a kill
  std::string ended;  // why it ended: quiet, max-hold, left, locked-out, audio-lost; "" open
};

// A recording named by a row: its plain name in its folder.
struct HeardRecording {
  std::optional<std::string> folder;  // as HeardRow::recordingFolder
  std::string name;
  friend bool operator==(const HeardRecording&, const HeardRecording&) = default;
};

struct HeardFilter {
  std::optional<int64_t> sinceUtcMs;  // rows that end at or after
  std::optional<int64_t> untilUtcMs;  // rows that start before
  std::optional<int32_t> frequencyHz;
};

// "2027-01-04T03:15:02.120Z".
std::string isoUtc(int64_t utcMs);
// Reads that form, with or without milliseconds, or a date alone ("2027-01-04"); none when
// it is not one.
std::optional<int64_t> parseIsoUtc(const std::string& text);

class HeardDb {
 public:
  // kReview: the HEARD window's, which reads and removes rows of an existing log beside
  // the writer: it creates nothing, leaves open rows open, never waits for a lock and
  // never checkpoints (the writer's thread does).
  enum class Access { kReadWrite, kReadOnly, kReview };
  // Opens or (read-write) creates the log at `path`. The file must be ours: a link that
  // fails the data files' test of owners, anything but a regular file, another schema or
  // a newer one are refused, and the reason is the one line to show. A read-write open
  // brings a log of an older schema up to this one and completes rows a killed run left
  // open ("cut"); a read-only one reads the older schema as it is.
  static std::unique_ptr<HeardDb> open(const std::string& path, Access access, std::string* reason);
  ~HeardDb();
  HeardDb(const HeardDb&) = delete;
  HeardDb& operator=(const HeardDb&) = delete;

  // Each returns false with lastError() set when SQLite refuses.
  bool insert(HeardRow& row);  // sets row.id
  bool updateEnd(int64_t id, int64_t endUtcMs, double peakDb, double meanDb, double floorDb);
  bool complete(const HeardRow& row);  // end, levels, locked out, ended; state "done"
  bool list(const HeardFilter& filter, std::vector<HeardRow>* rows);
  // The rows that name `recording` say it was removed.
  bool recordingRemoved(const HeardRecording& recording);
  // Removes the rows that started before; the recordings they name and that are still
  // there go to `recordings`.
  bool prune(int64_t beforeUtcMs, std::vector<HeardRecording>* recordings, int64_t* removed);
  // Why the last call failed, in a few words ("disk full", "locked by another program"),
  // in English; the console translates them in the context "heard log".
  const std::string& lastError() const { return error_; }
  int cutOnOpen() const { return cutOnOpen_; }
  // The schema the file has: an older one only when opened read-only.
  int schemaVersion() const { return version_; }

  // The HEARD window's reads, newest first: by start, then by id, both descending, along
  // the index of starts (see heard_review.cc). Each returns false with lastError() set.
  // Changes whenever another connection commits: the rows read so far may be stale.
  int64_t dataVersion();
  bool countRows(int64_t* count);
  // At most `limit` rows from the `offset`-th newest on. Given the `count` of rows, a page
  // in the older half is read from the oldest end, which the index reaches as fast.
  bool newestRows(int64_t offset, int limit, std::vector<HeardRow>* rows, int64_t count = -1);
  // How many rows are newer than `row` (its place in the newest-first order).
  bool placeOf(const HeardRow& row, int64_t* place);
  // The first row older than `after` (from the newest when none) that `matches`,
  // going round to the newest after the oldest; none when no row matches.
  bool findRow(const std::optional<HeardRow>& after,
               const std::function<bool(const HeardRow&)>& matches, std::optional<HeardRow>* found);
  // Removes the row; `recording` gets the name of its recording, if it had one.
  bool removeRow(int64_t id, std::optional<std::string>* recording);
  // The heard frequency nearest `frequencyHz` (the higher of two equally near); none for
  // an empty log.
  bool nearestHeard(int32_t frequencyHz, std::optional<int32_t>* nearestHz);
  // When `frequencyHz` in `mode` was last heard: the latest end of its rows.
  bool lastHeard(int32_t frequencyHz, const std::string& mode, std::optional<int64_t>* endUtcMs);

 private:
  explicit HeardDb(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool fail(int code);
  bool prepareSchema(bool writable, std::string* reason);
  bool hasColumns(size_t count);
  bool prepareReview(std::string* reason);

  sqlite3* db_;
  std::string error_;
  int cutOnOpen_ = 0;
  int version_ = kHeardSchemaVersion;
};

}  // namespace pr2250
