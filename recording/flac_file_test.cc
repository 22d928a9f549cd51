// SPDX-License-Identifier: GPL-3.0-or-later
// FLAC files as libsndfile reads them back: exact samples after a close, and the samples
// before the cut after a kill or a full disk.
#include "recording/flac_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace pr2250 {
namespace {

namespace fs = std::filesystem;

std::vector<int16_t> speechLike(int n) {
  std::vector<int16_t> s(n);
  uint32_t noise = 12345;
  for (int i = 0; i < n; ++i) {
    noise = noise * 1664525 + 1013904223;
    const double voice = 6000 * std::sin(i * 0.07) * (1 + std::sin(i * 0.0013));
    s[i] = int16_t(voice + int(noise >> 20) - 2048);
  }
  return s;
}

struct Read {
  bool opened = false;
  int rate = 0;
  std::vector<int16_t> samples;
};

Read readBack(const fs::path& path) {
  Read r;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return r;
  r.opened = true;
  r.rate = info.samplerate;
  int16_t buffer[1024];
  for (sf_count_t n; (n = sf_read_short(f, buffer, 1024)) > 0;) {
    r.samples.insert(r.samples.end(), buffer, buffer + n);
  }
  sf_close(f);
  return r;
}

class FlacFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("flac_file_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path path() const { return dir_ / "a.flac"; }
  fs::path dir_;
};

TEST_F(FlacFileTest, ReadsBackWhatWasWritten) {
  const auto samples = speechLike(40000);
  std::string error;
  auto file = FlacFile::create(path(), 16000, error);
  ASSERT_NE(file, nullptr) << error;
  for (size_t i = 0; i < samples.size(); i += 320) {
    ASSERT_TRUE(file->write(
        std::span(samples).subspan(i, std::min<size_t>(320, samples.size() - i)), error));
  }
  ASSERT_TRUE(file->close(error)) << error;
  const Read r = readBack(path());
  EXPECT_EQ(r.rate, 16000);
  EXPECT_EQ(r.samples, samples);
}

TEST_F(FlacFileTest, NeverWritesOverAFileOrThroughALink) {
  std::string error;
  { auto first = FlacFile::create(path(), 16000, error); }
  EXPECT_EQ(FlacFile::create(path(), 16000, error), nullptr);
  EXPECT_FALSE(error.empty());
  fs::create_symlink(dir_ / "elsewhere", dir_ / "link.flac");
  EXPECT_EQ(FlacFile::create(dir_ / "link.flac", 16000, error), nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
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

TEST_F(FlacFileTest, KeepsWhatWasWrittenBeforeTheDiskFilled) {
  // Given a disk that fills in the middle of a frame (before the first is whole, or
  // later), the file opens and the frames before it decode.
  const auto samples = speechLike(64000);
  struct Case {
    size_t fullAt;
    size_t atLeast;  // samples that decode
  };
  for (const auto [fullAt, atLeast] : {Case{3000, 0}, Case{20011, 4096}, Case{50000, 16384}}) {
    fs::remove(path());
    size_t room = fullAt;
    std::string error;
    auto file = FlacFile::create(path(), 16000, error, writeUntilFull(room));
    ASSERT_NE(file, nullptr) << error;
    bool failed = false;
    for (size_t i = 0; i < samples.size() && !failed; i += 1600) {
      failed = !file->write(std::span(samples).subspan(i, 1600), error);
    }
    EXPECT_TRUE(failed) << fullAt;
    EXPECT_EQ(error, std::strerror(ENOSPC));
    EXPECT_FALSE(file->close(error));
    const Read r = readBack(path());
    ASSERT_TRUE(r.opened) << fullAt;
    EXPECT_GE(r.samples.size(), atLeast) << fullAt;
    EXPECT_TRUE(std::equal(r.samples.begin(), r.samples.end(), samples.begin())) << fullAt;
  }
}

TEST_F(FlacFileTest, KeepsWhatWasWrittenBeforeAKill) {
  // Given a process killed while it writes, never closing the file, the frames it wrote
  // decode; killed before it wrote any, it leaves no file or one that decodes, never an
  // empty one.
  const auto samples = speechLike(64000);
  for (const size_t written : {size_t{0}, size_t{48000}}) {
    SCOPED_TRACE(written);
    fs::remove(path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      auto file = FlacFile::create(path(), 16000, error);
      if (file == nullptr) ::_exit(1);
      for (size_t i = 0; i < written; i += 1600)
        file->write(std::span(samples).subspan(i, 1600), error);
      ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    if (written == 0 && !fs::exists(path())) continue;
    const Read r = readBack(path());
    ASSERT_TRUE(r.opened) << fs::file_size(path()) << " bytes";
    EXPECT_GE(r.samples.size() + 8000, written);
    EXPECT_TRUE(std::equal(r.samples.begin(), r.samples.end(), samples.begin()));
  }
}

}  // namespace
}  // namespace pr2250
