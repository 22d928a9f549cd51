// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db import killed at every kind of system call it makes, at spread positions
// of each (strace's fault injection): the database must be the old one or the new one
// byte for byte, with its own index or none, and check must pass on it. The table's
// figures are printed. The same for a full disk (a small tmpfs) and for ENOSPC and EIO
// injected into its writes, syncs and renames, each said by the exit status. TERM, INT and
// HUP at the same positions end it with an index in place.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "e2e/strace_counts.h"

namespace e2e {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr const char* kDataFiles[] = {"TRANSMIS.MOD", "LISTFREQ.HRD", "FREQLIST.NDX",
                                      "Plessey.SYS"};

// The data files as they stand; a missing one is absent from the map.
std::map<std::string, Bytes> snapshot(const TempDir& dir) {
  std::map<std::string, Bytes> files;
  for (const char* name : kDataFiles) {
    if (dir.exists(name)) files[name] = dir.read(name);
  }
  return files;
}

void restore(const TempDir& dir, const std::map<std::string, Bytes>& files) {
  for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
}

std::string csv(int first, int count, const char* mode, const char* comment) {
  std::string text = "frequency_hz,mode,comment,scan\n";
  for (int i = 0; i < count; ++i) {
    text += std::to_string(3'000'000 + 10 * (first + i)) + "," + mode + "," + comment + " " +
            std::to_string(i) + "," + (i % 3 == 0 ? "1" : "0") + "\n";
  }
  return text;
}

void writeText(const TempDir& dir, const std::string& name, const std::string& text) {
  dir.write(name, Bytes(text.begin(), text.end()));
}

std::vector<std::string> importArgs(const TempDir& data, const std::string& list) {
  return {PR2250RC_DB_BINARY, "-C", data.path(), "import", "--replace", list};
}

// Up to `most` positions from 1 to `count`, spread evenly, the first and the last among them.
std::vector<int> spread(int count, int most) {
  std::vector<int> positions;
  for (int i = 0; i < most; ++i) {
    const int n = 1 + (count - 1) * i / std::max(most - 1, 1);
    if (positions.empty() || positions.back() != n) positions.push_back(n);
  }
  return positions;
}

TEST(ImportKillTest, AKilledImportLeavesTheOldOrTheNewDatabaseNeverAMix) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  TempDir data;
  TempDir lists;
  ASSERT_EQ(runProcess({PR2250RC_BINARY, "--init", data.path()}).status, 0);
  writeText(lists, "old.csv", csv(0, 300, "AM", "old"));
  ASSERT_EQ(runProcess(importArgs(data, lists.file("old.csv"))).status, 0);
  // Half the rows overwrite old frequencies with another mode, half are new.
  writeText(lists, "new.csv", csv(150, 300, "CW", "new"));
  const std::map<std::string, Bytes> old = snapshot(data);
  ASSERT_EQ(runProcess(importArgs(data, lists.file("new.csv"))).status, 0);
  const std::map<std::string, Bytes> fresh = snapshot(data);
  ASSERT_NE(fresh.at("LISTFREQ.HRD"), old.at("LISTFREQ.HRD"));

  restore(data, old);
  const std::map<std::string, int> counts =
      syscallCounts(importArgs(data, lists.file("new.csv")), lists.file("summary"));
  ASSERT_GE(counts.count("fsync"), 1u) << "no summary from strace";

  int runs = 0, oldWithIndex = 0, oldWithout = 0, newWithIndex = 0, newWithout = 0, mixed = 0,
      checkFailed = 0;
  for (const auto& [syscall, count] : counts) {
    if (syscall == "exit_group" || syscall == "execve") continue;
    for (int when : spread(count, 6)) {
      SCOPED_TRACE(syscall + " #" + std::to_string(when));
      restore(data, old);
      std::vector<std::string> argv = {
          "strace", "-o", "/dev/null", "-e",
          "inject=" + syscall + ":signal=SIGKILL:when=" + std::to_string(when)};
      const std::vector<std::string> import = importArgs(data, lists.file("new.csv"));
      argv.insert(argv.end(), import.begin(), import.end());
      runProcess(argv);
      ++runs;
      const std::map<std::string, Bytes> now = snapshot(data);
      const bool hasIndex = now.count("FREQLIST.NDX") != 0;
      const Bytes& records = now.at("LISTFREQ.HRD");
      if (records == old.at("LISTFREQ.HRD") &&
          (!hasIndex || now.at("FREQLIST.NDX") == old.at("FREQLIST.NDX"))) {
        ++(hasIndex ? oldWithIndex : oldWithout);
      } else if (records == fresh.at("LISTFREQ.HRD") &&
                 (!hasIndex || now.at("FREQLIST.NDX") == fresh.at("FREQLIST.NDX"))) {
        ++(hasIndex ? newWithIndex : newWithout);
      } else {
        ++mixed;
        ADD_FAILURE() << "a mix of the old and the new database";
      }
      const ProcessResult check = runProcess({PR2250RC_DB_BINARY, "-C", data.path(), "check"});
      if (check.status != 0) {
        ++checkFailed;
        ADD_FAILURE() << check.output;
      }
    }
  }
  std::printf(
      "import kill table: %d runs over %zu kinds of system call; old records with their index "
      "%d, without an index %d; new records with the new index %d, without an index %d; "
      "mixed %d; check failed %d\n",
      runs, counts.size(), oldWithIndex, oldWithout, newWithIndex, newWithout, mixed, checkFailed);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(checkFailed, 0);
  EXPECT_GT(oldWithout + newWithout, 0) << "no kill fell between the two renames";
  EXPECT_GT(newWithIndex, 0);
}

// The old database of 300 records and the list that replaces half of them and adds 150.
class ImportFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runProcess({PR2250RC_BINARY, "--init", data.path()}).status, 0);
    writeText(lists, "old.csv", csv(0, 300, "AM", "old"));
    ASSERT_EQ(runProcess(importArgs(data, lists.file("old.csv"))).status, 0);
    writeText(lists, "new.csv", csv(150, 300, "CW", "new"));
    old = snapshot(data);
    ASSERT_EQ(runProcess(importArgs(data, lists.file("new.csv"))).status, 0);
    fresh = snapshot(data);
    restore(data, old);
  }
  TempDir data;
  TempDir lists;
  std::map<std::string, Bytes> old, fresh;
};

TEST_F(ImportFailureTest, AFullDiskLeavesTheOldDatabaseAndSaysSo) {
  // Given a tmpfs that holds the old database with room for less than a new record file,
  // the import should end with status 2, saying nothing changed, the old files whole.
  TempDir mountPoint;
  if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  // Unmounted before the folder is removed, whatever the test's outcome.
  struct Unmount {
    const std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{mountPoint.path()};
  const TempDir& full = mountPoint;
  for (const auto& [name, bytes] : old) full.write(name, bytes);
  const ProcessResult r = runProcess(importArgs(full, lists.file("new.csv")));
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("(No space left on device); nothing changed"), std::string::npos)
      << r.output;
  EXPECT_EQ(snapshot(full), old);
  EXPECT_FALSE(full.exists("LISTFREQ.HRD.new"));
  EXPECT_EQ(runProcess({PR2250RC_DB_BINARY, "-C", full.path(), "check"}).status, 0);
}

TEST_F(ImportFailureTest, AnInjectedErrorLeavesAWholeDatabaseAndTheStatusSaysWhich) {
  // ENOSPC and EIO on each write, sync and rename: status 2 with the old records, or 3
  // with the new records and no index; never 0 unless the new database is whole.
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  int runs = 0, unchanged = 0, recordsOnly = 0;
  for (const char* syscall : {"pwrite64", "write", "fsync", "rename", "unlink", "openat"}) {
    for (const char* error : {"ENOSPC", "EIO"}) {
      for (int when : {1, 2, 3, 4, 6, 9}) {
        SCOPED_TRACE(std::string(syscall) + " " + error + " #" + std::to_string(when));
        restore(data, old);
        std::vector<std::string> argv = {
            "strace", "-o", "/dev/null", "-e",
            "inject=" + std::string(syscall) + ":error=" + error + ":when=" + std::to_string(when)};
        const std::vector<std::string> import = importArgs(data, lists.file("new.csv"));
        argv.insert(argv.end(), import.begin(), import.end());
        const ProcessResult r = runProcess(argv);
        ++runs;
        const std::map<std::string, Bytes> now = snapshot(data);
        std::map<std::string, Bytes> withoutIndex = fresh;
        withoutIndex.erase("FREQLIST.NDX");
        if (r.status == 2 && now.at("LISTFREQ.HRD") == old.at("LISTFREQ.HRD")) {
          ++unchanged;
          EXPECT_TRUE(now.count("FREQLIST.NDX") == 0 ||
                      now.at("FREQLIST.NDX") == old.at("FREQLIST.NDX"));
        } else if (r.status == 3) {
          ++recordsOnly;
          EXPECT_EQ(now, withoutIndex) << r.output;
        } else {
          EXPECT_EQ(now, r.status == 0 ? fresh : old) << r.status << " " << r.output;
        }
        EXPECT_EQ(runProcess({PR2250RC_DB_BINARY, "-C", data.path(), "check"}).status, 0);
      }
    }
  }
  std::printf(
      "import error table: %d runs; nothing changed (status 2) %d, records in without "
      "an index (status 3) %d\n",
      runs, unchanged, recordsOnly);
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(recordsOnly, 0);
}

TEST_F(ImportFailureTest, TermIntOrHupEndsAnImportWithAnIndexInPlace) {
  // Given an import stopped by TERM, INT or HUP at spread positions of every kind of system
  // call it makes, should leave the old or the new database, each with its index: a signal
  // that comes while the files are replaced waits until both are in place.
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  const std::map<std::string, int> counts =
      syscallCounts(importArgs(data, lists.file("new.csv")), lists.file("summary"));
  ASSERT_GE(counts.count("fsync"), 1u) << "no summary from strace";
  int runs = 0, oldDatabase = 0, newDatabase = 0, withoutIndex = 0, mixed = 0;
  for (const char* signal : {"SIGTERM", "SIGINT", "SIGHUP"}) {
    for (const auto& [syscall, count] : counts) {
      if (syscall == "exit_group" || syscall == "execve") continue;
      for (int when : spread(count, 3)) {
        SCOPED_TRACE(std::string(signal) + " at " + syscall + " #" + std::to_string(when));
        restore(data, old);
        std::vector<std::string> argv = {
            "strace", "-o", "/dev/null", "-e",
            "inject=" + syscall + ":signal=" + signal + ":when=" + std::to_string(when)};
        const std::vector<std::string> import = importArgs(data, lists.file("new.csv"));
        argv.insert(argv.end(), import.begin(), import.end());
        runProcess(argv);
        ++runs;
        const std::map<std::string, Bytes> now = snapshot(data);
        if (now == old) {
          ++oldDatabase;
        } else if (now == fresh) {
          ++newDatabase;
        } else if (now.count("FREQLIST.NDX") == 0) {
          ++withoutIndex;
          ADD_FAILURE() << "no index left";
        } else {
          ++mixed;
          ADD_FAILURE() << "neither the old nor the new database";
        }
      }
    }
  }
  std::printf(
      "import signal table: %d runs of TERM, INT and HUP; the old database %d, the new %d, "
      "without an index %d, mixed %d\n",
      runs, oldDatabase, newDatabase, withoutIndex, mixed);
  EXPECT_GT(newDatabase, 0);
  EXPECT_GT(oldDatabase, 0);
}

}  // namespace
}  // namespace e2e
