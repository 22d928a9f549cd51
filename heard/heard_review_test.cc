// SPDX-License-Identifier: GPL-3.0-or-later
// The HEARD window's reads of heard.sqlite beside its writer: the order, the places,
// finding round the log, removing, the last time an entry was heard, and a lock that is
// said at once instead of waited for.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "heard/heard_db.h"
#include "platform/system/temp_dir.h"

namespace pr2250 {
namespace {

// Runs the review side of the heard log against a second connection to the same temporary file.
// The fixture's writer inserts and completes four rows, then a review connection opens the file,
// and the tests page, search and delete through it. Comments "a" to "d" stand for the rows in the
// order of their starts, so that an expected result reads as a list of letters. Further inserts go
// through the writer, and the lock test adds a plain SQLite connection as a third party.
constexpr int64_t kJan4 = 1'799'020'800'000;  // 2027-01-04T00:00:00Z

// A hold of 4 s in USB, so an expected end is the start plus 4000.
HeardRow aRow(int64_t startUtcMs, int32_t hertz, const char* comment) {
  HeardRow row;
  row.startUtcMs = startUtcMs;
  row.endUtcMs = startUtcMs + 4000;
  row.frequencyHz = hertz;
  row.mode = "USB";
  row.comment = comment;
  return row;
}

class HeardReviewTest : public ::testing::Test {
 protected:
  // The writer opens first because a review open creates no file.
  HeardReviewTest() {
    std::string reason;
    writer = HeardDb::open(dir.file(kHeardFileName), HeardDb::Access::kReadWrite, &reason);
    // Inserted out of order; two start at the same time.
    for (HeardRow row : {aRow(kJan4 + 2000, 5'000'000, "b"), aRow(kJan4, 3'000'000, "a"),
                         aRow(kJan4 + 9000, 7'000'000, "d"), aRow(kJan4 + 2000, 6'000'000, "c")}) {
      EXPECT_TRUE(writer->insert(row));
      row.ended = "quiet";
      // Only "c" gets a recording, which the removal test relies on.
      if (row.frequencyHz == 6'000'000) row.recording = "c.flac";
      EXPECT_TRUE(writer->complete(row));
    }
    review = HeardDb::open(dir.file(kHeardFileName), HeardDb::Access::kReview, &reason);
    EXPECT_NE(review, nullptr) << reason;
  }

  // The comments stand for the rows. No count is passed on, so the paging test can compare these
  // with pages read with one.
  std::vector<std::string> comments(int64_t offset = 0, int limit = 10) {
    std::vector<HeardRow> rows;
    EXPECT_TRUE(review->newestRows(offset, limit, &rows));
    std::vector<std::string> out;
    for (const HeardRow& r : rows) out.push_back(r.comment);
    return out;
  }

  // Members are destroyed in reverse order, so both connections close before the folder's object
  // goes.
  platform::TempDir dir;
  std::unique_ptr<HeardDb> writer;
  std::unique_ptr<HeardDb> review;
};

// "b" and "c" start together; "c" was inserted later, so its higher id puts it first.
TEST_F(HeardReviewTest, RowsComeNewestFirstAndTheLaterOfEqualStartsFirst) {
  EXPECT_EQ(comments(), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_EQ(comments(1, 2), (std::vector<std::string>{"c", "b"}));
  // Pages of the older half, read from the oldest end, come in the same order.
  for (int64_t offset = 0; offset < 4; ++offset) {
    std::vector<HeardRow> rows;
    // With a count of 4 the far half begins past offset 2. Offset 3 is read from the oldest end:
    // it skips max(4 - 3 - 2, 0) = 0 rows and takes 4 - 3 - 0 = 1, which is "a".
    ASSERT_TRUE(review->newestRows(offset, 2, &rows, 4));
    std::vector<std::string> got;
    for (const HeardRow& r : rows) got.push_back(r.comment);
    EXPECT_EQ(got, comments(offset, 2)) << offset;
  }
  int64_t count = 0;
  ASSERT_TRUE(review->countRows(&count));
  EXPECT_EQ(count, 4);
  std::vector<HeardRow> rows;
  ASSERT_TRUE(review->newestRows(0, 4, &rows));
  for (int64_t i = 0; i < 4; ++i) {
    int64_t place = -1;
    ASSERT_TRUE(review->placeOf(rows[static_cast<size_t>(i)], &place));
    EXPECT_EQ(place, i) << rows[static_cast<size_t>(i)].comment;
  }
}

TEST_F(HeardReviewTest, FindingGoesOnAfterTheRowAndRoundToTheNewest) {
  std::vector<HeardRow> rows;
  ASSERT_TRUE(review->newestRows(0, 4, &rows));
  // True for 6 MHz alone, so "c" is the answer from any starting row. After "c" itself the older
  // rows fail, and the second walk comes round from "d" to "c".
  const auto even = [](const HeardRow& r) { return r.frequencyHz % 2'000'000 == 0; };
  const struct {
    std::optional<HeardRow> after;
    const char* found;
  } cases[] = {{std::nullopt, "c"}, {rows[0], "c"}, {rows[1], "c"}, {rows[2], "c"}};
  for (const auto& c : cases) {
    std::optional<HeardRow> found;
    ASSERT_TRUE(review->findRow(c.after, even, &found));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->comment, c.found) << (c.after ? c.after->comment : "none");
  }
  std::optional<HeardRow> found;
  ASSERT_TRUE(review->findRow(
      rows[1], [](const HeardRow& r) { return r.comment == "a"; }, &found));
  EXPECT_EQ(found->comment, "a");
  // Both walks end without a match: the call still succeeds, and the "a" found before is cleared.
  ASSERT_TRUE(review->findRow(
      rows[3], [](const HeardRow&) { return false; }, &found));
  EXPECT_FALSE(found.has_value());
}

TEST_F(HeardReviewTest, RemovingARowGivesItsRecordingAndTheWriterSeesItGone) {
  std::vector<HeardRow> rows;
  ASSERT_TRUE(review->newestRows(0, 4, &rows));
  // Taken before the deletes: SQLite's data_version does not move for a connection's own commits,
  // so the difference checked at the end comes from the writer's insert.
  const int64_t before = review->dataVersion();
  std::optional<std::string> recording;
  ASSERT_TRUE(review->removeRow(rows[1].id, &recording));
  EXPECT_EQ(recording, "c.flac");
  // "d" has no recording, so the name left from "c" must be cleared.
  ASSERT_TRUE(review->removeRow(rows[0].id, &recording));
  EXPECT_EQ(recording, std::nullopt);
  EXPECT_EQ(comments(), (std::vector<std::string>{"b", "a"}));
  std::vector<HeardRow> left;
  ASSERT_TRUE(writer->list({}, &left));
  EXPECT_EQ(left.size(), 2u);
  // The writer's commit is another connection's change for the review.
  HeardRow more = aRow(kJan4 + 20'000, 3'000'000, "e");
  ASSERT_TRUE(writer->insert(more));
  EXPECT_NE(review->dataVersion(), before);
}

TEST_F(HeardReviewTest, TheLastTimeAnEntryWasHeardIsTheLatestEndOfItsRows) {
  HeardRow again = aRow(kJan4 + 60'000, 3'000'000, "a again");
  ASSERT_TRUE(writer->insert(again));
  const struct {
    int32_t hertz;
    const char* mode;
    std::optional<int64_t> end;
  } cases[] = {{3'000'000, "USB", kJan4 + 64'000},
               {5'000'000, "USB", kJan4 + 6000},
               {5'000'000, "AM", std::nullopt},
               {4'000'000, "USB", std::nullopt}};
  for (const auto& c : cases) {
    std::optional<int64_t> end;
    ASSERT_TRUE(review->lastHeard(c.hertz, c.mode, &end));
    EXPECT_EQ(end, c.end) << c.hertz << " " << c.mode;
  }
}

TEST_F(HeardReviewTest, TheNearestHeardFrequencyIsTheHigherOfTwoEquallyNear) {
  const struct {
    int32_t asked;
    int32_t nearest;
  } cases[] = {{1, 3'000'000},         {3'000'000, 3'000'000}, {3'999'999, 3'000'000},
               {4'000'000, 5'000'000}, {5'600'000, 6'000'000}, {29'000'000, 7'000'000}};
  for (const auto& c : cases) {
    std::optional<int32_t> nearest;
    ASSERT_TRUE(review->nearestHeard(c.asked, &nearest));
    EXPECT_EQ(nearest, c.nearest) << c.asked;
  }
}

TEST_F(HeardReviewTest, AReviewOpenCreatesNothingAndLeavesTheOpenRowOpen) {
  std::string reason;
  EXPECT_EQ(HeardDb::open(dir.file("none.sqlite"), HeardDb::Access::kReview, &reason), nullptr);
  EXPECT_EQ(reason, "no log yet");
  HeardRow open = aRow(kJan4 + 30'000, 9'000'000, "open");
  // Inserted but not completed, and the newest by its start, so a page of one row shows it.
  ASSERT_TRUE(writer->insert(open));
  auto second = HeardDb::open(dir.file(kHeardFileName), HeardDb::Access::kReview, &reason);
  ASSERT_NE(second, nullptr) << reason;
  std::vector<HeardRow> rows;
  ASSERT_TRUE(second->newestRows(0, 1, &rows));
  EXPECT_EQ(rows.at(0).state, "open");
}

TEST_F(HeardReviewTest, ALockedLogIsSaidAtOnce) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file(kHeardFileName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<HeardRow> rows;
  ASSERT_TRUE(review->newestRows(0, 1, &rows)) << "a writer's lock leaves reading alone";
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::string> recording;
  // Removing begins with BEGIN IMMEDIATE, which needs the write lock; the review connection's busy
  // timeout is 0, so SQLite refuses without waiting.
  EXPECT_FALSE(review->removeRow(rows.at(0).id, &recording));
  EXPECT_EQ(review->lastError(), "locked by another program");
  // Far below the writer's wait of 2 s, however loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The refused attempt left no transaction behind, so the same row goes once the lock is
  // released.
  EXPECT_TRUE(review->removeRow(rows.at(0).id, &recording));
}

}  // namespace
}  // namespace pr2250
