// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the data-folder lock: one holder at a time, in this process or another, and
// nothing left behind by a holder killed with SIGKILL.
#include "platform/system/data_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/system/temp_dir.h"

namespace platform {
namespace {

// A child process that takes the lock of `folder` and holds it until it is killed.
class HoldingChild {
 public:
  explicit HoldingChild(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      DataFolderLock lock;
      const char answer = DataFolderLock::acquire(folder, &lock).ok() ? 'y' : 'n';
      [[maybe_unused]] const ssize_t n = ::write(ready[1], &answer, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 'n';
    if (::read(ready[0], &answer, 1) == 1 && answer == 'y') holding_ = true;
    ::close(ready[0]);
  }
  ~HoldingChild() { killHard(); }

  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }
  void killHard() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

TEST(DataFolderLock, SecondHolderInThisProcessIsRefusedUntilTheFirstGoes) {
  TempDir temp;
  DataFolderLock first;
  ASSERT_TRUE(DataFolderLock::acquire(temp.path(), &first).ok());
  EXPECT_TRUE(first.held());

  DataFolderLock second;
  EXPECT_EQ(DataFolderLock::acquire(temp.path(), &second).code, EWOULDBLOCK);
  EXPECT_FALSE(second.held());

  DataFolderLock moved = std::move(first);
  EXPECT_EQ(DataFolderLock::acquire(temp.path(), &second).code, EWOULDBLOCK) << "moved, still held";
  moved = DataFolderLock();
  EXPECT_TRUE(DataFolderLock::acquire(temp.path(), &second).ok());
}

TEST(DataFolderLock, HolderKilledWithSigkillLeavesTheFolderFree) {
  // Given a lock held by another process, should refuse it, and take it once that
  // process was killed without any chance to clean up; no file was added to the folder.
  TempDir temp;
  HoldingChild child(temp.path());
  ASSERT_TRUE(child.holding());
  DataFolderLock lock;
  const IoStatus refused = DataFolderLock::acquire(temp.path(), &lock);
  EXPECT_EQ(refused.code, EWOULDBLOCK);
  const std::string refusal = describeDataFolderLockFailure(temp.path(), refused);
  EXPECT_EQ(refusal.rfind("data folder " + std::filesystem::canonical(temp.path()).string() +
                              " is in use by platform_system_tests",
                          0),
            0u)
      << refusal;
  EXPECT_NE(refusal.find("(process " + std::to_string(child.pid()) + ")"), std::string::npos)
      << refusal;

  child.killHard();
  EXPECT_TRUE(DataFolderLock::acquire(temp.path(), &lock).ok());
  EXPECT_TRUE(temp.names().empty());
}

TEST(DataFolderLock, HolderIsTheFlockOfTheFolderInProcLocks) {
  const std::string locks =
      "1: POSIX  ADVISORY  WRITE 100 fe:00:77 0 EOF\n"
      "2: FLOCK  ADVISORY  WRITE 200 fe:00:770 0 EOF\n"
      "3: FLOCK  ADVISORY  WRITE 300 fe:00:77 0 EOF\n"
      "3: -> FLOCK  ADVISORY  WRITE 400 fe:00:77 0 EOF\n";
  const unsigned long device = makedev(0xfe, 0);
  EXPECT_EQ(lockHolderIn(locks, device, 77), 300);
  EXPECT_EQ(lockHolderIn(locks, device, 770), 200);
  EXPECT_EQ(lockHolderIn(locks, device, 7), 0);
  EXPECT_EQ(lockHolderIn("", device, 77), 0);
}

TEST(DataFolderLock, ReadOnlyFolderCanBeLocked) {
  TempDir temp;
  std::filesystem::permissions(temp.path(), std::filesystem::perms(0555));
  DataFolderLock lock;
  EXPECT_TRUE(DataFolderLock::acquire(temp.path(), &lock).ok());
  std::filesystem::permissions(temp.path(), std::filesystem::perms(0755));
}

TEST(DataFolderLock, MissingFolderIsAnErrorThatNamesIt) {
  TempDir temp;
  const std::string missing = temp.file("nowhere");
  DataFolderLock lock;
  const IoStatus s = DataFolderLock::acquire(missing, &lock);
  EXPECT_EQ(s.code, ENOENT);
  EXPECT_EQ(describeDataFolderLockFailure(missing, s),
            "cannot lock the data folder " + missing + ": No such file or directory");
}

}  // namespace
}  // namespace platform
