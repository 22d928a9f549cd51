// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the fault-injecting data directory the other tests fail their writes with.
#include "platform/system/faulty_data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"
#include "platform/system/temp_dir.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(FaultyDataDir, FailsTheChosenOperationOnTheChosenFileAfterSomeCalls) {
  MemoryDataDir memory;
  memory.put("A", {1});
  memory.put("B", {1});
  FaultyDataDir dir(&memory);
  // The lower-case name must still match "A", and one write is let through first.
  dir.failOn(FileOp::kWrite, ENOSPC, "a", /*okCalls=*/1);
  std::unique_ptr<File> a, b;
  ASSERT_TRUE(dir.openExisting("A", &a).ok());
  ASSERT_TRUE(dir.openExisting("B", &b).ok());
  EXPECT_TRUE(a->writeAt(0, Bytes{2}).ok());
  // The allowance is used up, so this write is refused before it reaches the memory file, which
  // keeps {2}.
  EXPECT_EQ(a->writeAt(0, Bytes{3}).code, ENOSPC);
  EXPECT_TRUE(b->writeAt(0, Bytes{3}).ok());
  EXPECT_EQ(memory.contents("A"), Bytes{2});
  // Two writes on "A" and one on "B": the refused one is counted as well.
  EXPECT_EQ(dir.calls(FileOp::kWrite), 3);
  dir.failOn(FileOp::kCommit, EIO);
  std::unique_ptr<ReplacingFile> r;
  ASSERT_TRUE(dir.beginReplace("A", &r).ok());
  EXPECT_EQ(r->commit().code, EIO);
  // Drops the replacement without a commit, so "A" must still hold its old bytes.
  r.reset();
  EXPECT_EQ(memory.contents("A"), Bytes{2});
  dir.heal();
  // `a` was opened before heal() and must work again without being reopened.
  EXPECT_TRUE(a->writeAt(0, Bytes{4}).ok());
}

TEST(FaultyDataDir, FailsTheReadOnlyOpenApartFromTheOther) {
  MemoryDataDir memory;
  memory.put("A", {1}, /*readOnly=*/true);
  FaultyDataDir dir(&memory);
  std::unique_ptr<File> f;
  dir.failOn(FileOp::kOpen, EIO);
  ASSERT_TRUE(dir.openReadOnly("A", &f).ok());
  // Without this the kOpen fault would answer EIO below and hide the EACCES of the read-only
  // entry.
  dir.heal();
  dir.failOn(FileOp::kOpenReadOnly, EROFS, "a");
  EXPECT_EQ(dir.openReadOnly("A", &f).code, EROFS);
  EXPECT_EQ(dir.openExisting("A", &f).code, EACCES);  // the directory's own refusal
  // One success and one injected failure: heal() clears the faults but not the counts.
  EXPECT_EQ(dir.calls(FileOp::kOpenReadOnly), 2);
}

}  // namespace
}  // namespace platform
