// SPDX-License-Identifier: GPL-3.0-or-later
// What import reads: inputs that are not lists (a folder, a device, a FIFO without a
// writer, a file that cannot be read, one too large or of too many rows) end at once
// with nothing changed, and the data folder is locked only once the input is in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <streambuf>

#include "dbtool/dbtool_fixture.h"
#include "platform/system/data_folder_lock.h"

namespace pr2250::dbtool {
namespace {

constexpr size_t kLimit = 16 * 1024 * 1024;

class ImportInputTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    writeRecords({fixtures::Record(5505000, "VOLMET", 1, "Shannon")});
    temp.write("FREQLIST.NDX", fixtures::Index({fixtures::Entry(5505000, "VOLMET", 1, 0, 1)}));
  }
  // The input refused: exit 2, the one line `message` about it, the folder as it was.
  void expectRefused(const std::string& input, const std::string& message,
                     const std::string& standardInput = "") {
    const fixtures::Bytes records = temp.read("LISTFREQ.HRD");
    const fixtures::Bytes index = temp.read("FREQLIST.NDX");
    const ToolRun r = run({"import", input}, standardInput);
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_EQ(r.out, "") << input;
    EXPECT_EQ(r.err, "pr2250rc-db: cannot read " + input + ": " + message + "\n");
    EXPECT_EQ(temp.read("LISTFREQ.HRD"), records) << input;
    EXPECT_EQ(temp.read("FREQLIST.NDX"), index) << input;
  }
};

TEST_F(ImportInputTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  std::filesystem::create_directory(temp.file("folder"));
  ASSERT_EQ(::mkfifo(temp.file("fifo").c_str(), 0600), 0);
  for (const std::string& input : {temp.file("folder"), temp.file("fifo"), std::string("/dev/zero"),
                                   std::string("/dev/null")}) {
    expectRefused(input, "not a regular file");
  }
}

TEST_F(ImportInputTest, AReadErrorIsSaid) {
  // Reading a process's memory at offset 0 fails with EIO.
  expectRefused("/proc/self/mem", std::strerror(EIO));
  expectRefused(temp.file("absent.csv"), std::strerror(ENOENT));
}

TEST_F(ImportInputTest, AnInputOverTheLimitIsRefusedWhereverItComesFrom) {
  const std::string big = temp.file("big.csv");
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kLimit + 1)), 0);
  ::close(fd);
  expectRefused(big, "larger than 16 MiB, the most an import reads");
  expectRefused("-", "larger than 16 MiB, the most an import reads", std::string(kLimit + 1, '\n'));
}

TEST_F(ImportInputTest, AListOfMoreRowsThanTheLimitIsRefused) {
  std::string rows = "frequency_hz,mode\n";
  for (int i = 0; i < 65537; ++i) rows += std::to_string(1'000'000 + i % 1000 * 1000) + ",AM\n";
  const fixtures::Bytes records = temp.read("LISTFREQ.HRD");
  const ToolRun r = run({"import", "-"}, rows);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "pr2250rc-db: -: more than 65,536 rows, the most an import takes\n");
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), records);
  rows.resize(rows.rfind('\n', rows.size() - 2) + 1);
  EXPECT_EQ(run({"import", "--dry-run", "-"}, rows).status, 0) << "65,536 rows are taken";
}

// Standard input that, while it is read, sees whether the data folder can be locked.
class LockProbe : public std::streambuf {
 public:
  LockProbe(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}
  bool lockableWhileRead = false;

 protected:
  int_type underflow() override {
    if (served_) return traits_type::eof();
    platform::DataFolderLock lock;
    lockableWhileRead = platform::DataFolderLock::acquire(path_, &lock).ok();
    served_ = true;
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(text_[0]);
  }

 private:
  std::string path_;
  std::string text_;
  bool served_ = false;
};

TEST_F(ImportInputTest, TheFolderIsLockedOnlyOnceTheInputIsIn) {
  LockProbe probe(temp.path(), "frequency_hz,mode,comment\r\n9410000,AM,BBC\r\n");
  std::istream in(&probe);
  std::ostringstream out, err;
  const int status =
      RunDbTool({"-C", temp.path(), "import", "-"}, platform::TextCharset::kUtf8, in, out, err);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_TRUE(probe.lockableWhileRead);
  EXPECT_EQ(out.str(), "added 1, replaced 0, unchanged 0, refused 0\n");
}

}  // namespace
}  // namespace pr2250::dbtool
