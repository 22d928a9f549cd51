// SPDX-License-Identifier: GPL-3.0-or-later
// The size limit: the oldest recordings go first, the one being written never, and no
// file that is not a recording is counted or touched.
#include "recording/recording_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pr2250 {
namespace {

namespace fs = std::filesystem;

// Tests the choice of files on plain lists first, then the listing and the deleting on a real
// temporary folder. The three names are a day apart, so kA is the oldest and kC the newest. Tests
// on the Folder fixture start from an empty directory whose name holds the process id and the
// test's name, so that runs side by side do not share one.
const std::string kA = "20270101T000000Z_1000_AM.flac";
const std::string kB = "20270102T000000Z_1000_AM.flac";
const std::string kC = "20270103T000000Z_1000_AM.flac";

TEST(RecordingLimit, ChoosesTheOldestFirst) {
  struct Case {
    std::string keep;
    int64_t incoming;
    int64_t limit;
    std::vector<std::string> chosen;
  };
  // Out of order on purpose, since the function must sort for itself. They total 60, so a limit of
  // 60 with nothing incoming fits exactly.
  const std::vector<RecordingFile> files{{kC, 30}, {kA, 10}, {kB, 20}};
  // Keeping kA with 1 incoming makes 61: kA is passed over and kB brings it to 41. With a limit of
  // 5, both others go and the 10 bytes of kA still exceed it.
  for (const Case& c : std::vector<Case>{{kC, 0, 60, {}},
                                         {kC, 1, 60, {kA}},
                                         {kC, 0, 59, {kA}},
                                         {kC, 11, 60, {kA, kB}},
                                         {kA, 1, 60, {kB}},
                                         {kA, 0, 5, {kB, kC}},
                                         {kC, 100, 60, {kA, kB}}}) {
    EXPECT_EQ(recordingsToDelete(files, c.keep, c.incoming, c.limit), c.chosen)
        << c.keep << " +" << c.incoming << " in " << c.limit;
  }
}

class Folder : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("recording_limit_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void make(const std::string& name, size_t bytes) {
    std::ofstream(dir_ / name) << std::string(bytes, 'x');
  }
  fs::path dir_;
};

TEST_F(Folder, ListsOnlyRecordingsOldestFirst) {
  make(kB, 20);
  make(kA, 10);
  make("notes.txt", 1000);
  make("20270101T000000Z_1000_AM.wav", 1000);
  // A directory and a link with valid recording names: only their type keeps them out.
  fs::create_directory(dir_ / kC);
  fs::create_symlink(dir_ / kA, dir_ / "20270104T000000Z_1000_AM.flac");
  EXPECT_EQ(listRecordings(dir_), (std::vector<RecordingFile>{{kA, 10}, {kB, 20}}));
}

TEST_F(Folder, DeletesTheOldestAsTheCurrentGrows) {
  make(kA, 10);
  make(kB, 20);
  make("notes.txt", 1000);
  RecordingLimit limit(dir_, 50);
  // 10 + 20 + 20 is exactly 50, so nothing goes. kC is never made on disk; the limit knows it only
  // through setSize().
  EXPECT_TRUE(limit.makeRoom(kC, 20).empty());
  limit.setSize(kC, 20);
  // 30 on disk, 20 in kC and 5 more make 55; without kA it is 45.
  EXPECT_EQ(limit.makeRoom(kC, 5), std::vector<std::string>{kA});
  limit.setSize(kC, 25);
  EXPECT_EQ(limit.makeRoom(kC, 10), std::vector<std::string>{kB});
  EXPECT_FALSE(fs::exists(dir_ / kA));
  EXPECT_FALSE(fs::exists(dir_ / kB));
  EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
}

}  // namespace
}  // namespace pr2250
