// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db export --force over another program's file, killed at every kind of
// system call it makes (strace's fault injection): the file holds the old text or the
// new one whole, never a part. The table's figures are printed.
#include <gtest/gtest.h>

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

// A clean export supplies the expected new text and a traced one the system calls to aim at; each
// later run is killed at one of them and the file compared with both texts.
TEST(ExportKillTest, AKilledExportLeavesTheOldFileOrTheNewOneWhole) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  TempDir data;
  TempDir out;
  ASSERT_EQ(runProcess({PR2250RC_BINARY, "--init", data.path()}).status, 0);
  std::string list = "frequency_hz,mode,comment\n";
  // Steps of 10 Hz keep the 2000 rows distinct, from 3000000 to 3019990 Hz.
  for (int i = 0; i < 2000; ++i) list += std::to_string(3'000'000 + 10 * i) + ",AM,station\n";
  out.write("list.csv", Bytes(list.begin(), list.end()));
  ASSERT_EQ(
      runProcess({PR2250RC_DB_BINARY, "-C", data.path(), "import", out.file("list.csv")}).status,
      0);
  // One repeated letter, so a cut or mixed file equals neither this text nor the export.
  const Bytes old(100'000, 'o');
  const std::vector<std::string> exportArgs = {
      PR2250RC_DB_BINARY, "-C", data.path(), "export", "--force", "-o", out.file("bookmarks.csv")};
  out.write("bookmarks.csv", old);
  ASSERT_EQ(runProcess(exportArgs).status, 0);
  const Bytes fresh = out.read("bookmarks.csv");
  ASSERT_NE(fresh, old);

  // Counted over the same old file as the killed runs, so that the call numbers carry over to
  // them.
  out.write("bookmarks.csv", old);
  const std::map<std::string, int> counts = syscallCounts(exportArgs, out.file("summary"));
  ASSERT_GE(counts.count("rename"), 1u) << "no summary from strace";
  int runs = 0, oldWhole = 0, newWhole = 0, broken = 0;
  for (const auto& [syscall, count] : counts) {
    if (syscall == "exit_group" || syscall == "execve") continue;
    // The first, middle and last call of a kind: 9 calls give 1, 4 and 9; a single call gives 1
    // three times, and each counts as a run.
    for (int when : {1, std::max(1, count / 2), count}) {
      SCOPED_TRACE(syscall + " #" + std::to_string(when));
      // An earlier run may have put the new text in place.
      out.write("bookmarks.csv", old);
      std::vector<std::string> argv = {
          "strace", "-o", "/dev/null", "-e",
          "inject=" + syscall + ":signal=SIGKILL:when=" + std::to_string(when)};
      argv.insert(argv.end(), exportArgs.begin(), exportArgs.end());
      // The exit status is ignored, as the kill decides it; only the file counts.
      runProcess(argv);
      ++runs;
      const Bytes now = out.read("bookmarks.csv");
      if (now == old) {
        ++oldWhole;
      } else if (now == fresh) {
        ++newWhole;
      } else {
        ++broken;
        ADD_FAILURE() << "a part of the file: " << now.size() << " bytes";
      }
    }
  }
  std::printf(
      "export kill table: %d runs over %zu kinds of system call; old file whole %d, new "
      "file whole %d, broken %d\n",
      runs, counts.size(), oldWhole, newWhole, broken);
  EXPECT_EQ(broken, 0);
  // Kills must fall on both sides of the replacement, or one outcome went untested.
  EXPECT_GT(oldWhole, 0);
  EXPECT_GT(newWhole, 0);
}

}  // namespace
}  // namespace e2e
