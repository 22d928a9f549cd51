// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder end to end on a temporary folder: a hold's file holds the second before it
// and all that followed, resampled; the limit deletes the oldest; a full disk is told.
#include "recording/recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace pr2250 {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kStart = 1799032502;  // 2027-01-04 03:15:02 UTC

std::vector<int16_t> tone(int rate, int ms, int64_t& phase) {
  std::vector<int16_t> s(size_t(rate) * ms / 1000);
  for (auto& v : s) v = int16_t(8000 * std::sin(2 * M_PI * 700 * double(phase++) / rate));
  return s;
}

int64_t framesIn(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return -1;
  int16_t buffer[4096];
  int64_t total = 0;
  for (sf_count_t n; (n = sf_read_short(f, buffer, 4096)) > 0;) total += n;
  sf_close(f);
  return info.samplerate == Recorder::kRate ? total : -2;
}

class RecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("recorder_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Feeds `ms` of tone 20 ms at a time, as the capture hands it over.
  void feed(Recorder& r, int rate, int ms) {
    for (int t = 0; t < ms; t += 20) r.feed(tone(rate, 20, phase_), rate);
  }
  fs::path dir_;
  int64_t phase_ = 0;
};

TEST_F(RecorderTest, KeepsTheSecondBeforeAndTheHold) {
  for (int rate : {8000, 44100, 48000}) {
    Recorder r(dir_, 1 << 30);
    feed(r, rate, 2000);
    const std::string name = r.start(kStart + rate, 14235670, "USB");
    EXPECT_EQ(r.currentName(), name);
    feed(r, rate, 3000);
    r.stop();
    EXPECT_TRUE(r.currentName().empty());
    r.waitIdle();
    EXPECT_EQ(r.failure(), "");
    // One second before, three of the hold, less what is still in the filter.
    EXPECT_NEAR(double(framesIn(dir_ / name)), 4 * 16000, 200) << rate;
  }
}

TEST_F(RecorderTest, RecordsNothingUntilStarted) {
  {
    Recorder r(dir_, 1 << 30);
    feed(r, 16000, 3000);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RecorderTest, StartsAfreshAfterAGap) {
  Recorder r(dir_, 1 << 30);
  feed(r, 16000, 2000);
  r.gap();
  feed(r, 16000, 200);
  const std::string name = r.start(kStart, 1000, "AM");
  r.stop();
  r.waitIdle();
  EXPECT_NEAR(double(framesIn(dir_ / name)), 3200, 200);
}

TEST_F(RecorderTest, DeletesTheOldestPastTheLimit) {
  const std::string old1 = "20200101T000000Z_1000_AM.flac";
  const std::string old2 = "20200102T000000Z_1000_AM.flac";
  std::ofstream(dir_ / old1) << std::string(30000, 'x');
  std::ofstream(dir_ / old2) << std::string(30000, 'x');
  std::ofstream(dir_ / "notes.txt") << std::string(100000, 'x');
  // The second before comes as 32 000 bytes of raw samples: room for them is made before
  // they are written, whatever FLAC then makes of a tone.
  Recorder r(dir_, 70000);
  std::vector<std::string> deleted;
  r.onDeleted([&](const std::string& name) { deleted.push_back(name); });
  feed(r, 16000, 1000);
  const std::string name = r.start(kStart, 1000, "AM");
  feed(r, 16000, 1000);
  r.stop();
  r.waitIdle();
  EXPECT_EQ(deleted, std::vector<std::string>{old1});
  EXPECT_FALSE(fs::exists(dir_ / old1));
  EXPECT_TRUE(fs::exists(dir_ / old2));
  EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
  EXPECT_GT(framesIn(dir_ / name), 0);
}

// A disk that fills once `room` bytes more are written.
WriteFunction writeUntilFull(size_t& room) {
  return [&room](int fd, const void* data, size_t size) -> ssize_t {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const size_t n = std::min(size, room);
    room -= n;
    return ::write(fd, data, n);
  };
}

TEST_F(RecorderTest, TellsAFullDiskAndRecordsAgainWhenThereIsRoom) {
  size_t room = 8000;
  Recorder r(dir_, 1 << 30, writeUntilFull(room));
  feed(r, 16000, 1000);
  const std::string first = r.start(kStart, 1000, "AM");
  feed(r, 16000, 2000);
  r.stop();
  r.waitIdle();
  EXPECT_EQ(r.failure(), first + ": " + std::strerror(ENOSPC));
  EXPECT_GT(framesIn(dir_ / first), 0);
  room = size_t{1} << 30;
  const std::string second = r.start(kStart + 10, 1000, "AM");
  feed(r, 16000, 500);
  r.stop();
  r.waitIdle();
  EXPECT_EQ(r.failure(), "");
  EXPECT_NEAR(double(framesIn(dir_ / second)), 24000, 200);
}

// A disk that stalls: writes wait while the gate is shut.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool shut = false;
  bool waiting = false;
} gate;

ssize_t writeThroughGate(int fd, const void* data, size_t size) {
  std::unique_lock lock(gate.mutex);
  gate.waiting = gate.shut;
  gate.changed.notify_all();
  gate.changed.wait(lock, [] { return !gate.shut; });
  gate.waiting = false;
  return ::write(fd, data, size);
}

TEST_F(RecorderTest, AWriterThatFallsBehindNeverHoldsUpTheLoopAndLeavesSilenceInItsPlace) {
  gate.shut = true;
  Recorder r(dir_, 1 << 30, &writeThroughGate);
  feed(r, 48000, 1000);
  const std::string name = r.start(kStart, 1000, "AM");
  {
    std::unique_lock lock(gate.mutex);
    gate.changed.wait(lock, [] { return gate.waiting; });
  }
  // 20 s while the disk stalls: 10 s are queued for the writer (the second before among
  // them, unless the writer took it before it stalled), the other 10 or 11 s left out,
  // give or take the quarter of a second the loop gathers before it hands audio over.
  feed(r, 48000, 20'000);
  {
    std::lock_guard lock(gate.mutex);
    gate.shut = false;
  }
  gate.changed.notify_all();
  r.stop();
  r.waitIdle();
  double lostSeconds = 0;
  ASSERT_EQ(std::sscanf(r.failure().c_str(),
                        "20270104T031502Z_1000_AM.flac: %lf s left out as "
                        "silence: the disk fell behind",
                        &lostSeconds),
            1)
      << r.failure();
  EXPECT_TRUE(lostSeconds >= 9.7 && lostSeconds <= 11.3) << lostSeconds;
  SF_INFO info{};
  SNDFILE* f = sf_open((dir_ / name).c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> samples(size_t(info.frames));
  samples.resize(size_t(sf_read_short(f, samples.data(), info.frames)));
  sf_close(f);
  EXPECT_NEAR(double(samples.size()), 21 * 16000, 200) << "the recording keeps its length";
  size_t run = 0, longest = 0, longestEnd = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    run = samples[i] == 0 ? run + 1 : 0;
    if (run > longest) longest = run, longestEnd = i + 1;
  }
  // The figure said is to a tenth of a second.
  EXPECT_NEAR(double(longest), lostSeconds * 16000, 0.05 * 16000 + 50);
  // Audio the loop was still gathering when the disk came back is written after the
  // silence, so the silence ends at most a quarter of a second before the recording does.
  EXPECT_GE(double(longestEnd), 20.75 * 16000 - 200) << "the silence where the loss was";
  EXPECT_LE(double(longestEnd), 21 * 16000 + 200) << "the silence where the loss was";
}

}  // namespace
}  // namespace pr2250
