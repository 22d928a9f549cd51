// SPDX-License-Identifier: GPL-3.0-or-later
// The HEARD window on a headless desktop over a heard log in a temporary folder: its
// lines newest first, growing with the screen, tuning, playing, deleting, finding, and
// the holds the log's writer adds while it is open.
#include "heard_window/heard_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/system/temp_dir.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

// Drives a HeardWindow with queued keys and clicks, then checks the text on the headless screen,
// the calls the fake player and the tune callback recorded, and the files in the folder. The log
// is opened twice: writer adds holds as a receiver would, review is what the window reads. A test
// fills the log, calls open(), then sends keys; queued input takes effect only in run(). Holds
// added after open() show once refresh() is called with kRefreshMs gone by on the fake clock.
constexpr int64_t kJan4 = 1'799'020'800'000;  // 2027-01-04T00:00:00Z

// Records what it was asked to play; a play ends when the test says so.
class FakePlayer : public RecordingPlayer {
 public:
  // Opens no file, so a test can expect a path where nothing exists. The path stays in playing()
  // until stop() or end().
  void play(const std::string& path) override {
    plays.push_back(path);
    playing_ = path;
  }
  void stop() override {
    ++stops;
    playing_.clear();
  }
  std::string playing() const override { return playing_; }
  std::string failure() const override { return failure_; }
  // Without an argument this is a play that ran out, and it clears an earlier failure; with one,
  // failure() keeps the text for the window to pick up.
  void end(std::string failure = {}) {
    playing_.clear();
    failure_ = std::move(failure);
  }
  std::vector<std::string> plays;
  int stops = 0;

 private:
  std::string playing_;
  std::string failure_;
};

// Starts `minute` minutes after 03:00:00 UTC and lasts `seconds`: hold(9, ..., 3725) runs from
// 03:09:00 and lists as 1:02:05. The peak of 21.4 shows as 21 dB.
HeardRow hold(int minute, int32_t hertz, const char* mode, const char* comment, int seconds) {
  HeardRow row;
  row.startUtcMs = kJan4 + 3 * 3'600'000 + minute * 60'000;
  row.endUtcMs = row.startUtcMs + seconds * 1000;
  row.frequencyHz = hertz;
  row.mode = mode;
  row.comment = comment;
  row.peakDb = 21.4;
  row.ended = "quiet";
  return row;
}

// Holds both ends of the log together with the desktop. The heard/ folder is made up front because
// add() writes files into it.
class HeardWindowTest : public ::testing::Test {
 protected:
  HeardWindowTest() {
    std::string reason;
    writer = HeardDb::open(dir.file(kHeardFileName), HeardDb::Access::kReadWrite, &reason);
    std::filesystem::create_directory(dir.file("heard"));
  }

  // Adds a completed hold; `recording` names a file that is made in heard/.
  void add(HeardRow row, const char* recording = nullptr) {
    ASSERT_TRUE(writer->insert(row));
    // The name is set between insert and complete, as for a hold whose recording ends with it. The
    // file goes to heard/ even when the row names another folder.
    if (recording != nullptr) {
      row.recording = recording;
      std::ofstream(dir.file("heard/") + recording) << "flac";
    }
    // A row that is inserted but not completed counts as a hold still going on, which the window
    // will not delete.
    ASSERT_TRUE(writer->complete(row));
  }

  // Added oldest first, so the list shows them reversed: 0 is Hamburg at 03:12, 1 Shannon at
  // 03:09, 2 Dänemark at 03:05, 3 Shannon at 03:00. Only 1 and 3 have recordings. The tests rely
  // on these positions.
  void addTheNight() {
    add(hold(0, 8'992'000, "USB", "Shannon VOLMET\nevery H+05", 75),
        "20270104T030000Z_8992000_USB.flac");
    add(hold(5, 5'505'000, "USB", "Dänemark", 4));
    add(hold(9, 13'264'000, "USB", "Shannon VOLMET", 3725), "20270104T030900Z_13264000_USB.flac");
    add(hold(12, 3'855'000, "FAX", "Hamburg", 600));
  }

  // Call it after the log is filled, so that the rows are there at the first drawing. The desktop
  // takes the window over; `window` is only a borrowed pointer to it.
  void open(toolkit::Rect bounds = {0, 0, 80, 23}) {
    std::string reason;
    review = HeardDb::open(dir.file(kHeardFileName), HeardDb::Access::kReview, &reason);
    ASSERT_NE(review, nullptr) << reason;
    HeardWindowServices services{review.get(), "", dir.file("heard"), &player,
                                 [this](const HeardRow& row) { tuned.push_back(row.frequencyHz); }};
    window = app.desktop()->insert(std::make_unique<HeardWindow>(bounds, std::move(services)));
    run();
  }

  void run() { app.processPendingInput(); }
  // Handles one key to its end. Where a key opens a question, queue the answer with env.input
  // first and call run() once.
  void key(uint16_t code) {
    env.input.key(code);
    run();
  }
  // The list's line `n` as the screen shows it (the list starts on screen row 3).
  std::string line(int n) { return env.screen.text(2, 3 + n, 77); }

  // Members are destroyed in reverse order: the application goes before the two logs, and the
  // folder under them goes last.
  platform::TempDir dir;
  std::unique_ptr<HeardDb> writer;
  std::unique_ptr<HeardDb> review;
  toolkit::HeadlessEnvironment env;
  toolkit::Application app{{env.screen, env.input, env.clock}};
  FakePlayer player;
  std::vector<int32_t> tuned;
  HeardWindow* window = nullptr;
};

TEST_F(HeardWindowTest, ListsTheHoldsNewestFirstWithTheirLengthLevelAndRecording) {
  addTheNight();
  open();
  EXPECT_EQ(env.screen.text(2, 2, 77),
            "Start (UTC)          Length   Frequency  Transmission Level   Comment        ");
  EXPECT_EQ(line(0),
            "2027-01-04 03:12:00   10:00   3.855.000  FAX          21 dB   Hamburg        ");
  // \x0E is the note sign in CP437 and \x84 further down is ä; the screen text is compared in that
  // code page, not in UTF-8.
  EXPECT_EQ(line(1),
            "2027-01-04 03:09:00 1:02:05  13.264.000  USB          21 dB \x0E Shannon VOLMET ");
  EXPECT_EQ(line(2),
            "2027-01-04 03:05:00    0:04   5.505.000  USB          21 dB   D\x84nemark       ");
  EXPECT_EQ(line(3),
            "2027-01-04 03:00:00    1:15   8.992.000  USB          21 dB \x0E Shannon VOLMET ")
      << "the comment's first line";
  EXPECT_EQ(env.screen.text(2, 22, 12), "Enter tune  ");
}

TEST_F(HeardWindowTest, GrowsWithTheScreenARowPerRowAndShowsMoreOfTheComment) {
  for (int m = 0; m < 40; ++m)
    add(hold(m, 5'000'000 + m * 1000, "USB", "a comment longer than the room left", 2));
  open({0, 0, 60, 13});
  // At 60 x 13: 9 lines from row 3, the footer on row 12.
  EXPECT_EQ(env.screen.text(2, 3 + 8, 19), "2027-01-04 03:31:00");
  EXPECT_EQ(env.screen.text(2, 12, 10), "Enter tune");
  EXPECT_EQ(line(0).find("a comment"), std::string::npos) << "no room for the comment";
  window->changeBounds({0, 0, 80, 23});
  run();
  EXPECT_EQ(env.screen.text(2, 3 + 18, 19), "2027-01-04 03:21:00") << "ten more lines";
  EXPECT_EQ(env.screen.text(2, 22, 10), "Enter tune") << "the footer at the foot";
  // The comment starts at offset 62 of the 77 characters read, which leaves 15: 13 of the comment
  // and the two dots.
  EXPECT_EQ(line(0).substr(62), "a comment lon..") << "and the comment, cut short with ..";
}

TEST_F(HeardWindowTest, EnterAndADoubleClickTuneTheFocusedHold) {
  addTheNight();
  open();
  key(kb::kDown);
  key(kb::kEnter);
  EXPECT_EQ(tuned, (std::vector<int32_t>{13'264'000}));
  // The list starts on row 3, so row 6 is item 3, the hold on 8.992.000. Two clicks add one tuning
  // only: the first just moves the focus.
  env.input.click({10, 6});
  env.input.click({10, 6});
  run();
  EXPECT_EQ(tuned, (std::vector<int32_t>{13'264'000, 8'992'000}));
}

TEST_F(HeardWindowTest, PPlaysTheRecordingSpaceStopsItAndTheFooterFollows) {
  addTheNight();
  open();
  key('p');
  EXPECT_TRUE(player.plays.empty());
  EXPECT_EQ(env.screen.text(2, 22, 27), "This hold was not recorded.");
  key(kb::kDown);
  key('P');
  ASSERT_EQ(player.plays,
            (std::vector<std::string>{dir.file("heard/20270104T030900Z_13264000_USB.flac")}));
  EXPECT_EQ(env.screen.text(2, 22, 57),
            "Playing 20270104T030900Z_13264000_USB.flac; Space stops  ");
  key(' ');
  EXPECT_EQ(player.stops, 1);
  EXPECT_EQ(env.screen.text(2, 22, 10), "Enter tune");
  EXPECT_EQ(window->list->focused, 1) << "Space does not move or choose";
  key('p');
  player.end("'no-such-pcm': No such device");
  // The footer learns of the end of a play from refresh(), which does nothing until its interval
  // is over, so the clock moves first.
  env.clock.advanceMs(HeardWindow::kRefreshMs);
  window->refresh(env.clock.monotonicMs());
  run();
  EXPECT_EQ(env.screen.text(2, 22, 42), "Cannot play: 'no-such-pcm': No such device");
}

TEST_F(HeardWindowTest, ARecordingMadeElsewhereIsPlayedThereAndARemovedOneIsNotMarked) {
  HeardRow elsewhere = hold(1, 8'992'000, "USB", "x", 5);
  elsewhere.recordingFolder = dir.file("night");
  // The file lands in heard/, yet the path expected below is in night/: the row's own folder
  // decides, not where a file is found.
  add(elsewhere, "20270104T031500Z_5505000_USB.flac");
  HeardRow removed = hold(2, 5'505'000, "USB", "y", 5);
  removed.recordingRemoved = true;
  removed.recording = "20270104T030200Z_5505000_USB.flac";
  ASSERT_TRUE(writer->insert(removed));
  ASSERT_TRUE(writer->recordingRemoved({std::nullopt, "20270104T030200Z_5505000_USB.flac"}));
  open();
  // Offset 60 is the mark's column, between the level and the comment.
  EXPECT_EQ(line(0).substr(60, 1), " ") << "removed: no mark";
  EXPECT_EQ(line(1).substr(60, 1), "\x0E");
  key('p');
  EXPECT_EQ(env.screen.text(2, 22, 44), "The recording was removed by --record-limit.");
  key(kb::kDown);
  key('p');
  EXPECT_EQ(player.plays,
            (std::vector<std::string>{dir.file("night/20270104T031500Z_5505000_USB.flac")}));
}

TEST_F(HeardWindowTest, DelAsksThenRemovesTheHoldAndItsRecording) {
  addTheNight();
  open();
  key(kb::kDown);
  env.input.key(kb::kDel);
  // The answer is queued behind Del because the question is asked and answered within the same
  // run().
  env.input.type("n");
  run();
  EXPECT_TRUE(std::filesystem::exists(dir.file("heard/20270104T030900Z_13264000_USB.flac")));
  EXPECT_EQ(window->list->range, 4);
  env.input.key(kb::kDel);
  env.input.type("y");
  run();
  EXPECT_FALSE(std::filesystem::exists(dir.file("heard/20270104T030900Z_13264000_USB.flac")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("heard/20270104T030000Z_8992000_USB.flac")));
  EXPECT_EQ(window->list->range, 3);
  EXPECT_EQ(line(1).substr(0, 19), "2027-01-04 03:05:00") << "the focus on the hold after it";
  EXPECT_EQ(window->list->focused, 1);
  std::vector<HeardRow> rows;
  // Read through the other handle, to show that the row left the log itself and not just the
  // window's list.
  ASSERT_TRUE(writer->list({}, &rows));
  EXPECT_EQ(rows.size(), 3u);
}

TEST_F(HeardWindowTest, DelRemovesOnlyAFileNamedAsOurRecordingsAre) {
  // Names a damaged or hostile log may hold: each row goes, the file stays.
  for (const char* name : {"notes.txt", "a.flac", "20270104T030000Z_x_USB.flac", ".."}) {
    HeardRow named = hold(2, 5'505'000, "USB", name, 5);
    // Not done through add(), which would create a file under each name, even for "..". The rows
    // must be completed: one still going on would be kept and the loop below would not end.
    ASSERT_TRUE(writer->insert(named));
    named.recording = name;
    ASSERT_TRUE(writer->complete(named));
  }
  std::ofstream(dir.file("heard/notes.txt")) << "mine";
  std::ofstream(dir.file("heard/a.flac")) << "mine";
  std::ofstream(dir.file("heard/20270104T030000Z_x_USB.flac")) << "mine";
  open();
  while (window->list->range > 0) {
    env.input.key(kb::kDel);
    env.input.type("y");
    run();
  }
  for (const char* name : {"notes.txt", "a.flac", "20270104T030000Z_x_USB.flac"})
    EXPECT_TRUE(std::filesystem::exists(dir.file("heard/") + name)) << name;
  // Joined to the folder, ".." leads to the parent of heard/, so the folder itself must still be
  // there.
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("heard")));
}

TEST_F(HeardWindowTest, TheQuestionNamesTheHoldAndAHoldThatGoesOnIsNotDeleted) {
  HeardRow recorded = hold(1, 8'992'000, "USB", "x", 5);
  // The literal is split after \x03 because the D and e of "Delete" are hex digits and would be
  // read as part of the escape.
  EXPECT_EQ(heardDeleteQuestion(recorded),
            "\x03"
            "Delete the hold 2027-01-04 03:01:00 8.992.000 USB?");
  recorded.recording = "20270104T030000Z_8992000_USB.flac";
  EXPECT_EQ(heardDeleteQuestion(recorded),
            "\x03"
            "Delete the hold 2027-01-04 03:01:00 8.992.000 USB and its recording?");
  add(hold(1, 8'992'000, "USB", "x", 5), "20270104T030000Z_8992000_USB.flac");
  // Inserted but never completed, and newest, so it is item 0. The local hides the fixture's
  // open(), hence this->open() below.
  HeardRow open = hold(2, 5'505'000, "USB", "y", 5);
  ASSERT_TRUE(writer->insert(open));
  this->open();
  env.input.key(kb::kDel);
  env.input.type("k");
  run();
  EXPECT_EQ(window->list->range, 2) << "the open hold stays";
  key(kb::kDown);
  env.input.key(kb::kDel);
  key(kb::kEsc);
  EXPECT_EQ(window->list->range, 2) << "Esc answers no";
  EXPECT_TRUE(std::filesystem::exists(dir.file("heard/20270104T030000Z_8992000_USB.flac")));
}

TEST_F(HeardWindowTest, FindLooksInModesAndCommentsAndANumberFindsTheNearestHeardFrequency) {
  addTheNight();
  open();
  // Each step starts from the focus the one before left, so their order matters. "8990" is
  // 8,990,000 Hz, 2 kHz from item 3; "fax" matches a mode and goes round from 3 to 0.
  const struct {
    std::vector<uint16_t> keys;
    std::string typed;
    int focused;
  } steps[] = {
      {{kb::kCtrlF}, "volmet", 1},    // after the focus (0), the first that holds it
      {{kb::kF3}, "", 3},             // and the next
      {{kb::kF3}, "", 1},             // round past the oldest
      {{kb::kCtrlF}, "danemark", 2},  // accents count as plain letters
      {{kb::kCtrlF}, "8990", 3},      // the nearest heard frequency, 8.992.000
      {{kb::kCtrlF}, "fax", 0},
  };
  for (const auto& step : steps) {
    for (uint16_t k : step.keys) env.input.key(k);
    // F3 repeats the last query without asking, so only Ctrl+F steps type a text, start the search
    // with Enter and leave with Esc.
    if (!step.typed.empty()) {
      env.input.type(step.typed);
      env.input.key(kb::kEnter);
      env.input.key(kb::kEsc);
    }
    run();
    EXPECT_EQ(window->list->focused, step.focused) << step.typed;
  }
  env.input.key(kb::kCtrlF);
  env.input.type("nowhere");
  env.input.key(kb::kEnter);
  env.input.key(kb::kEnter);  // OK to "No hold holds "nowhere"."
  env.input.key(kb::kEsc);
  run();
  EXPECT_EQ(window->list->focused, 0) << "nothing moved";
}

TEST_F(HeardWindowTest, HoldsWrittenWhileItIsOpenShowAtTheNextLookAndTheFocusStaysOnItsHold) {
  addTheNight();
  open();
  key(kb::kDown);
  // This first look starts the interval. Without it the next refresh() could look at once and show
  // the new hold too early.
  window->refresh(env.clock.monotonicMs());
  add(hold(20, 7'000'000, "AM", "new", 8));
  window->refresh(env.clock.monotonicMs());
  run();
  EXPECT_EQ(window->list->range, 4) << "looked a moment ago: not yet";
  env.clock.advanceMs(HeardWindow::kRefreshMs);
  window->refresh(env.clock.monotonicMs());
  run();
  EXPECT_EQ(window->list->range, 5);
  EXPECT_EQ(line(0).substr(0, 19), "2027-01-04 03:20:00");
  EXPECT_EQ(window->list->focused, 2) << "still on the hold at 03:09";
}

TEST_F(HeardWindowTest, WithoutALogItSaysWhy) {
  // The tune callback is empty as well; calling it would throw, so Enter must do nothing when
  // there is no focused hold.
  HeardWindowServices services{nullptr, "another program's database", dir.file("heard"), &player,
                               nullptr};
  window = app.desktop()->insert(
      std::make_unique<HeardWindow>(toolkit::Rect{0, 0, 80, 23}, std::move(services)));
  run();
  EXPECT_EQ(env.screen.text(2, 22, 47), "No heard log: another program's database       ");
  key(kb::kEnter);
  key('p');
  key(kb::kDel);
  EXPECT_TRUE(player.plays.empty());
}

}  // namespace
}  // namespace pr2250
