// SPDX-License-Identifier: GPL-3.0-or-later
// writeWholeFile: a new file, a file that is there refused or replaced whole with its
// permissions, a FIFO written in place, a folder refused, and the failures that leave the
// old file alone.
#include "platform/system/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/system/temp_dir.h"

namespace platform {
namespace {

// Runs writeWholeFile() on real files in a TempDir and checks both the status and what the folder
// holds afterwards. The two converters bridge the folder's byte vectors and the strings compared,
// and the list of names shows whether a temporary file was left beside the target.
std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WholeFileTest, ANewFileIsWrittenInEitherCase) {
  for (const ExistingFile existing : {ExistingFile::kRefuse, ExistingFile::kReplace}) {
    // A fresh folder each round keeps the path absent; a file left by the first round would turn
    // the second into a replacement.
    TempDir dir;
    ASSERT_TRUE(writeWholeFile(dir.file("out.csv"), "new\n", existing).ok());
    EXPECT_EQ(text(dir.read("out.csv")), "new\n");
    EXPECT_EQ(dir.names().size(), 1u);
  }
}

TEST(WholeFileTest, AFileThatIsThereIsRefusedOrReplacedWithItsPermissions) {
  TempDir dir;
  dir.write("bookmarks.csv", bytes("old\n"));
  // 0640 differs from mkostemp()'s 0600, so the mode check below passes only if the old mode was
  // copied.
  ASSERT_EQ(::chmod(dir.file("bookmarks.csv").c_str(), 0640), 0);
  EXPECT_EQ(writeWholeFile(dir.file("bookmarks.csv"), "new\n", ExistingFile::kRefuse).code, EEXIST);
  EXPECT_EQ(text(dir.read("bookmarks.csv")), "old\n");
  ASSERT_TRUE(writeWholeFile(dir.file("bookmarks.csv"), "new\n", ExistingFile::kReplace).ok());
  EXPECT_EQ(text(dir.read("bookmarks.csv")), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("bookmarks.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bookmarks.csv"}) << "nothing left beside it";
}

TEST(WholeFileTest, AMissingFolderOrAFolderThatTakesNoFileLeavesNothing) {
  TempDir dir;
  EXPECT_EQ(writeWholeFile(dir.file("none/out.csv"), "x", ExistingFile::kRefuse).code, ENOENT);
  dir.write("kept.csv", bytes("old\n"));
  if (!dir.refuseNewFiles()) GTEST_SKIP() << "this file system cannot refuse new files";
  // Replacing needs a new file beside the old one, so it fails before kept.csv is touched.
  EXPECT_FALSE(writeWholeFile(dir.file("kept.csv"), "new\n", ExistingFile::kReplace).ok());
  dir.allowNewFiles();
  EXPECT_EQ(text(dir.read("kept.csv")), "old\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.csv"});
}

TEST(WholeFileTest, AFifoIsWrittenInPlaceAndAFolderRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for writing blocks until a reader opens it, hence the thread; its loop ends
  // when read() gives 0 after the writer closes.
  std::thread reader([&] {
    const int fd = ::open(dir.file("pipe").c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[64];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(fd);
  });
  // kRefuse has no effect here, as a FIFO is recognised before that choice is looked at.
  const IoStatus written = writeWholeFile(dir.file("pipe"), "through\n", ExistingFile::kRefuse);
  reader.join();
  EXPECT_TRUE(written.ok()) << "a FIFO holds nothing to lose";
  EXPECT_EQ(got, "through\n");
  // kReplace gets past the EEXIST answer to the file type test.
  EXPECT_EQ(writeWholeFile(dir.path(), "x", ExistingFile::kReplace).code, EISDIR);
}

}  // namespace
}  // namespace platform
