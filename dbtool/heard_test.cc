// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db heard: the listing and its filters and formats, the summary's activity
// table, and the prune with its lock.
#include <sqlite3.h>

#include "dbtool/dbtool_fixture.h"
#include "dbtool/heard_report.h"
#include "heard/heard_db.h"
#include "platform/system/data_folder_lock.h"

namespace pr2250::dbtool {
namespace {

// Runs the heard command against a temporary folder and compares its output, exit status and
// effect on files. The fixture first stores four holds, and the expected texts follow from their
// times, modes and comments, so a change to a hold alters several tests. One test needs no
// database and calls the formatters directly. The prune test depends on its order, as each step
// works on what the one before left behind.
constexpr int64_t kJan4 = 1'799'020'800'000;  // 2027-01-04T00:00:00Z
constexpr int64_t kHour = 3'600'000;

// The names carry a hold's start, hertz and mode: this one fits the hold at 03:15 on 8,992,000 Hz
// in USB.
constexpr const char* kFirst = "20270104T031500Z_8992000_USB.flac";
constexpr const char* kLast = "20270104T220000Z_4583000_FAX.flac";
// A name of a recording's form whose mode walks out of the folder.
constexpr const char* kOutOfTheFolder = "20270104T140000Z_8992000_/../../passwd.flac";

// The holds differ on purpose: a comment with a comma and quotes, a hold that crosses an hour and
// has no recording, a recording name with parent steps, and an escape sequence in a comment beside
// a recording kept in another folder.
class HeardToolTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    std::string reason;
    // The handle is local to SetUp, so it is gone before a test runs the tool on the same file.
    auto db = HeardDb::open(temp.file(kHeardFileName), HeardDb::Access::kReadWrite, &reason);
    ASSERT_TRUE(db) << reason;
    const struct {
      int64_t start, seconds;
      int32_t hertz;
      const char* mode;
      const char* comment;
      const char* recording;
      bool elsewhere;  // made with --record=DIR, not in heard/
    } holds[] = {
        {kJan4 + 3 * kHour + 15 * 60'000, 12, 8'992'000, "USB", "Volmet, \"Shannon\"", kFirst,
         false},
        {kJan4 + 3 * kHour + 59 * 60'000, 90, 8'992'000, "USB", "Volmet", nullptr, false},
        {kJan4 + 14 * kHour, 5, 8'992'000, "USB", "", kOutOfTheFolder, false},
        {kJan4 + 22 * kHour, 30, 4'583'000, "FAX", "DWD\x1b[2J", kLast, true},
    };
    for (const auto& h : holds) {
      HeardRow row;
      row.startUtcMs = h.start;
      row.endUtcMs = h.start + h.seconds * 1000;
      row.frequencyHz = h.hertz;
      row.mode = h.mode;
      row.comment = h.comment;
      if (h.recording) row.recording = h.recording;
      if (h.elsewhere) row.recordingFolder = temp.file("elsewhere");
      row.peakDb = 20;
      row.meanDb = 11.5;
      row.floorDb = -50;
      row.ended = "quiet";
      // The row is inserted first and then completed. The listings afterwards give its state as
      // done, although no state is set here.
      ASSERT_TRUE(db->insert(row));
      ASSERT_TRUE(db->complete(row));
    }
  }
};

TEST_F(HeardToolTest, ListsTheLogInEachFormatWithItsFilters) {
  {
    // One recording is marked as removed before the listing, to bring out the ", removed" mark.
    // The block ends the database handle before the tool runs.
    std::string reason;
    auto db = HeardDb::open(temp.file(kHeardFileName), HeardDb::Access::kReadWrite, &reason);
    ASSERT_TRUE(db && db->recordingRemoved({temp.file("elsewhere"), kLast})) << reason;
  }
  ToolRun r = run({"heard"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // The hold at 14:00 has an empty comment, so the column gap and the space before "<" leave three
  // spaces. The ESC byte in the last comment must appear as the visible text \x1B.
  EXPECT_EQ(r.out,
            "START (UTC)            SECONDS      kHz  MODE      PEAK  MEAN  FLOOR  COMMENT\n"
            "2027-01-04T03:15:00Z     12.0   8992.000  USB       20.0  11.5  -50.0  Volmet, "
            "\"Shannon\" <20270104T031500Z_8992000_USB.flac>\n"
            "2027-01-04T03:59:00Z     90.0   8992.000  USB       20.0  11.5  -50.0  Volmet\n"
            "2027-01-04T14:00:00Z      5.0   8992.000  USB       20.0  11.5  -50.0   "
            "<20270104T140000Z_8992000_/../../passwd.flac>\n"
            "2027-01-04T22:00:00Z     30.0   4583.000  FAX       20.0  11.5  -50.0  DWD\\x1B[2J "
            "<20270104T220000Z_4583000_FAX.flac, removed>\n");
  // The hold begun at 03:59 passes --since 04:00 because it lasted until 04:00:30, while the one
  // that ended at 03:15:12 drops out. A frequency without a unit is read as kHz.
  r = run({"heard", "--since", "2027-01-04T04:00", "--until", "2027-01-04T22:00Z", "--frequency",
           "8992", "--format", "csv"});
  EXPECT_EQ(r.out,
            "start_utc,end_utc,seconds,frequency_hz,mode,comment,peak_db,mean_db,floor_db,"
            "recording,locked_out,state,ended,recording_folder,recording_removed\r\n"
            "2027-01-04T03:59:00.000Z,2027-01-04T04:00:30.000Z,90.000,8992000,USB,Volmet,20.0,"
            "11.5,-50.0,,0,done,quiet,,0\r\n"
            "2027-01-04T14:00:00.000Z,2027-01-04T14:00:05.000Z,5.000,8992000,USB,,20.0,11.5,-50.0,"
            "20270104T140000Z_8992000_/../../passwd.flac,0,done,quiet,,0\r\n");
  r = run({"heard", "--format=json", "--frequency=4583kHz"});
  EXPECT_NE(r.out.find("\"comment\": \"DWD\\u001b[2J\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"recording_folder\": \"" + temp.file("elsewhere") + "\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"recording_removed\": true"), std::string::npos) << r.out;
  // Each of these must end with status 2: a time that cannot be read, an unknown format, --prune
  // without --before, --before without --prune, and a prune combined with a summary.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"heard", "--since", "yesterday"},
        {"heard", "--format", "gqrx"},
        {"heard", "--prune"},
        {"heard", "--before", "2027-01-04"},
        {"heard", "--prune", "--before", "2027-01-04", "--summary"}}) {
    EXPECT_EQ(run(wrong).status, 2) << wrong[1] << " " << wrong.back();
  }
}

TEST_F(HeardToolTest, TheSummaryGivesHoldsTimeFirstLastAndTheHoursOfTheDay) {
  const ToolRun r = run({"heard", "--summary"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // The three USB holds last 12, 90 and 5 seconds, together 107.0. The 90-second hold runs from
  // 03:59 into the next hour, which gives "03-04"; the hold at 14:00 stands alone.
  EXPECT_EQ(r.out,
            "      kHz  MODE      HOLDS   HEARD s  FIRST (UTC)           LAST (UTC)            "
            "HOURS (UTC)\n"
            " 4583.000  FAX           1      30.0  2027-01-04T22:00:00Z  2027-01-04T22:00:30Z  22\n"
            " 8992.000  USB           3     107.0  2027-01-04T03:15:00Z  2027-01-04T14:00:05Z  "
            "03-04 14\n");
  // Hours 23 and 0 are both set, to show that a run does not wrap around midnight.
  std::array<bool, 24> hours{};
  for (int h : {0, 1, 2, 5, 23}) hours[static_cast<size_t>(h)] = true;
  EXPECT_EQ(HoursText(hours), "00-02 05 23");
}

// The long mode has 20 characters, so the column grows from its minimum of 8 to 20 and "AM" is
// padded with 18 spaces. Levels not set here print as 0.0, and the empty comment leaves two spaces
// at the line's end.
TEST(HeardReportTest, AModeOfTheCatalogueFullWidthKeepsTheColumnsInLine) {
  HeardRow row;
  row.startUtcMs = 1'799'032'500'000;  // 2027-01-04T03:15:00Z
  row.endUtcMs = row.startUtcMs + 2'000;
  row.frequencyHz = 2'500'000;
  row.mode = "TIME-SIGNAL-STATIONS";
  HeardRow shortMode = row;
  shortMode.mode = "AM";
  const std::vector<HeardRow> rows{row, shortMode};
  EXPECT_EQ(
      FormatHeardRows(rows, HeardFormat::kText, platform::TextCharset::kUtf8),
      "START (UTC)            SECONDS      kHz  MODE                  PEAK  MEAN  FLOOR  "
      "COMMENT\n"
      "2027-01-04T03:15:00Z      2.0   2500.000  TIME-SIGNAL-STATIONS   0.0   0.0    0.0  \n"
      "2027-01-04T03:15:00Z      2.0   2500.000  AM                     0.0   0.0    0.0  \n");
  // AM comes out first although it was given second, because the summary sorts modes within a
  // frequency.
  EXPECT_EQ(
      FormatHeardSummary(SummarizeHeard(rows), HeardFormat::kText, platform::TextCharset::kUtf8),
      "      kHz  MODE                  HOLDS   HEARD s  FIRST (UTC)           LAST (UTC)   "
      "         HOURS (UTC)\n"
      " 2500.000  AM                        1       2.0  2027-01-04T03:15:00Z  "
      "2027-01-04T03:15:02Z  03\n"
      " 2500.000  TIME-SIGNAL-STATIONS      1       2.0  2027-01-04T03:15:00Z  "
      "2027-01-04T03:15:02Z  03\n");
}

TEST_F(HeardToolTest, PruneRemovesOldRowsAndTheirRecordingsWhereverTheyWereMadeAndNothingElse) {
  std::filesystem::create_directory(temp.file("heard"));
  std::filesystem::create_directory(temp.file("elsewhere"));
  temp.write(std::string("heard/") + kFirst, {1});
  // No row names this recording, so a prune must leave it in place.
  temp.write("heard/20270105T000000Z_8992000_USB.flac", {1});
  temp.write(std::string("elsewhere/") + kLast, {1});
  // This folder has to exist for the parent steps in the third recording's name to resolve. They
  // then lead to passwd.flac beside the heard folder, so a prune that followed the name would
  // really delete that file.
  std::filesystem::create_directory(temp.file("heard/20270104T140000Z_8992000_"));
  temp.write("passwd.flac", {1});
  {
    // While the lock is held the prune must fail, but the summary, which only reads, must still
    // work. The block's end releases the lock for the prunes that follow.
    platform::DataFolderLock console;
    ASSERT_TRUE(platform::DataFolderLock::acquire(temp.path(), &console).ok());
    // The lock is the process's own; a second open of it in this process is another
    // holder as far as flock goes.
    const ToolRun refused = run({"heard", "--prune", "--before", "2027-01-04T12:00"});
    EXPECT_EQ(refused.status, kExitTrouble);
    EXPECT_EQ(run({"heard", "--summary"}).status, kExitOk) << "listing goes on meanwhile";
  }
  const ToolRun r = run({"heard", "--prune", "--before", "2027-01-04T12:00"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // Two holds lie before noon, at 03:15 and 03:59, but only the first has a recording, hence two
  // entries and one recording.
  EXPECT_EQ(r.out, "removed 2 entries and 1 recording heard before 2027-01-04T12:00:00.000Z\n");
  EXPECT_FALSE(std::filesystem::exists(temp.file(std::string("heard/") + kFirst)));
  EXPECT_TRUE(std::filesystem::exists(temp.file("heard/20270105T000000Z_8992000_USB.flac")));
  EXPECT_EQ(run({"heard", "--format", "csv"}).out.find("03:15"), std::string::npos);
  // The recording made with --record=DIR goes from there; a row naming a path out of its
  // folder removes nothing.
  EXPECT_EQ(run({"heard", "--prune", "--before", "2028-01-01"}).out,
            "removed 2 entries and 1 recording heard before 2028-01-01T00:00:00.000Z (1 "
            "recording was not there)\n");
  EXPECT_FALSE(std::filesystem::exists(temp.file(std::string("elsewhere/") + kLast)));
  // The second prune takes the holds at 14:00 and 22:00. It deletes the recording kept elsewhere,
  // and counts the name with parent steps as not there even though the file it leads to exists.
  EXPECT_TRUE(std::filesystem::exists(temp.file("passwd.flac")));
}

TEST_F(HeardToolTest, AHostileLogIsRefusedWithOneLine) {
  std::filesystem::remove(temp.file(kHeardFileName));
  // The 2048 bytes are more than SQLite's 100-byte file header, so the file is not too short for
  // one; it just lacks the text a database must begin with.
  temp.write(kHeardFileName, std::vector<uint8_t>(2048, 'x'));
  const ToolRun r = run({"heard"});
  EXPECT_EQ(r.status, kExitTrouble);
  // The whole error output is compared, so one line naming the file is all that may be printed.
  EXPECT_EQ(r.err, "pr2250rc-db: " + temp.file(kHeardFileName) + ": not an SQLite database\n");
}

}  // namespace
}  // namespace pr2250::dbtool
