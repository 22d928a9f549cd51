// SPDX-License-Identifier: GPL-3.0-or-later
// A neighbour who may write the data folder swaps a data file's name between a link to his
// own file and a link to the operator's file as fast as he can, while the operator opens,
// creates and replaces the data file: the operator's file must never be the one written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/second_user.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kVictim = {'V', 'I', 'C', 'T', 'I', 'M'};
const Bytes kNeighbours = {'N', 'E', 'I', 'G', 'H', 'B'};
constexpr auto kSwapTime = std::chrono::seconds(30);
constexpr int kMaxAttempts = 60000;

// Runs as the neighbour in a child process: makes his file, then points `link` at it and
// at `victim` in turn, each time by a rename, so the name is always a link; never returns.
[[noreturn]] void swapLinks(const SecondUser& user, const std::string& folder,
                            const std::string& victim) {
  if (::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(1);
  const std::string his = folder + "/his.dat";
  const std::string link = folder + "/LISTFREQ.HRD";
  const std::string fresh = folder + "/swap.tmp";
  FILE* out = std::fopen(his.c_str(), "wb");
  if (out == nullptr) ::_exit(1);
  std::fwrite(kNeighbours.data(), 1, kNeighbours.size(), out);
  std::fclose(out);
  for (unsigned n = 0;; ++n) {
    ::unlink(fresh.c_str());
    if (::symlink(n % 2 == 0 ? his.c_str() : victim.c_str(), fresh.c_str()) == 0) {
      ::rename(fresh.c_str(), link.c_str());
    }
  }
}

struct SwapCounts {
  int attempts = 0;
  int neighboursWritten = 0;  // the operation went to the neighbour's own file
  int refused = 0;
  int victims = 0;  // the operator's file was opened for writing, truncated or replaced
};

Bytes readFile(const std::string& path) {
  std::vector<uint8_t> bytes(64);
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// One attempt of openExisting, create or beginReplace, by turns; counts where it went.
void attempt(RealDataDir& dir, const std::string& victim, SwapCounts* counts) {
  const int kind = counts->attempts++ % 3;
  IoStatus status;
  bool victimOpened = false;
  if (kind == 0) {
    std::unique_ptr<File> file;
    status = dir.openExisting("LISTFREQ.HRD", &file);
    Bytes head(kVictim.size());
    size_t got = 0;
    victimOpened = status.ok() && file->readAt(0, head, &got).ok() && head == kVictim;
  } else if (kind == 1) {
    std::unique_ptr<File> file;
    status = dir.create("LISTFREQ.HRD", &file);
    if (status.ok()) (void)file->writeAt(0, kNeighbours);
  } else {
    std::unique_ptr<ReplacingFile> file;
    status = dir.beginReplace("LISTFREQ.HRD", &file);
    if (status.ok() && file->writeAt(0, kNeighbours).ok()) status = file->commit();
  }
  if (victimOpened || readFile(victim) != kVictim) {
    ++counts->victims;
    writeFile(victim, kVictim);
  } else if (status.ok()) {
    ++counts->neighboursWritten;
  } else {
    ++counts->refused;
  }
}

class LinkSwapTest : public ::testing::TestWithParam<unsigned> {};

// Given a data folder with mode 0777 or 1777 and a neighbour swapping LISTFREQ.HRD
// between a link to his file and a link to the operator's, should write only ever the
// neighbour's file through his link, never the operator's.
TEST_P(LinkSwapTest, TheOperatorsFileIsNeverWrittenThroughASwappedLink) {
  std::string why;
  const std::optional<SecondUser> neighbour = findOrMakeSecondUser(&why);
  if (!neighbour) GTEST_SKIP() << why;
  TempDir shared;
  TempDir home;
  std::filesystem::permissions(shared.path(), std::filesystem::perms(GetParam()));
  writeFile(home.file("victim.dat"), kVictim);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) swapLinks(*neighbour, shared.path(), home.file("victim.dat"));

  int status = 0;
  while (!shared.exists("his.dat")) {
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the neighbour could not start";
    std::this_thread::yield();
  }
  RealDataDir dir(shared.path());
  SwapCounts counts;
  const auto end = std::chrono::steady_clock::now() + kSwapTime;
  while (counts.attempts < kMaxAttempts && std::chrono::steady_clock::now() < end) {
    attempt(dir, home.file("victim.dat"), &counts);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);

  std::printf("folder %o: %d attempts, %d wrote the neighbour's file, %d refused, %d victims\n",
              GetParam(), counts.attempts, counts.neighboursWritten, counts.refused,
              counts.victims);
  EXPECT_EQ(counts.victims, 0);
  EXPECT_GT(counts.neighboursWritten, 0);
  EXPECT_GT(counts.refused, 0);
}

INSTANTIATE_TEST_SUITE_P(SharedFolders, LinkSwapTest, ::testing::Values(0777u, 01777u),
                         [](const auto& info) { return info.param == 0777u ? "Open" : "Sticky"; });

}  // namespace
}  // namespace platform
