// SPDX-License-Identifier: GPL-3.0-or-later
// Data files that are not plain files of the operator: a FIFO at a data file's name is
// refused at once by every command, never waited on; a link another owner made to a file
// is read by the reading commands and refused by import.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dbtool/data_set.h"
#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// Runs the tool's commands in a temporary data directory where one file has been swapped for
// something unusual, then checks exit status, messages and what is left on disk. SetUp leaves a
// small ordinary data set with one record at 5505000 Hz, and each test replaces a file in it: by a
// FIFO, by a symbolic link with a different owner, or by an oversized sparse file. The FIFO tests
// also guard against blocking, since opening a FIFO for reading normally waits for a writer and
// none exists here.
class SpecialFilesTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    temp.write("Plessey.SYS", Bytes(18, 0));
    writeRecords({fixtures::Record(5505000, "VOLMET", 0, "Shannon")});
  }
  void makeFifo(const std::string& name) {
    // mkfifo fails when the name is already taken, so the regular file has to go first.
    std::filesystem::remove(temp.file(name));
    ASSERT_EQ(::mkfifo(temp.file(name).c_str(), 0644), 0);
  }
};

TEST_F(SpecialFilesTest, AFifoRecordFileIsNamedAtOnceByEveryCommand) {
  makeFifo("LISTFREQ.HRD");
  for (const char* command : {"list", "export"}) {
    const ToolRun r = run({command});
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_EQ(r.err, "pr2250rc-db: " + temp.path() + "/LISTFREQ.HRD: not a regular file\n");
  }
  // check puts its findings in its normal output, so the message is looked for in `out`, not in
  // `err` as for the other commands.
  const ToolRun checked = run({"check"});
  EXPECT_EQ(checked.status, 2);
  EXPECT_NE(checked.out.find("LISTFREQ.HRD: not a regular file\n"), std::string::npos)
      << checked.out;
  writeText("list.in", "frequency_hz,mode\n9410000,AM\n");
  const ToolRun imported = run({"import", temp.file("list.in")});
  EXPECT_EQ(imported.status, 2);
  EXPECT_NE(imported.err.find("LISTFREQ.HRD: not a regular file"), std::string::npos)
      << imported.err;
  // The refused import must not have replaced the FIFO with a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(temp.file("LISTFREQ.HRD")));
}

TEST_F(SpecialFilesTest, CheckNamesEveryOtherDataFileThatIsAFifo) {
  for (const char* name : {"Plessey.SYS", "TRANSMIS.MOD", "FREQLIST.NDX"}) {
    SCOPED_TRACE(name);
    // The contents are put back at the end of each pass, so that the next check meets one FIFO and
    // its message can only come from the file under test.
    const Bytes before = temp.read(name);
    makeFifo(name);
    const ToolRun r = run({"check"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(std::string(name) + ": not a regular file"), std::string::npos) << r.out;
    std::filesystem::remove(temp.file(name));
    temp.write(name, before);
  }
}

TEST_F(SpecialFilesTest, ImportRefusesALinkOfAnotherOwnerAndTheReadersFollowIt) {
  // Giving a link to another user needs privilege, so an ordinary run skips the test instead of
  // failing it.
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another owner needs root";
  platform::TempDir elsewhere;
  elsewhere.write("records", temp.read("LISTFREQ.HRD"));
  std::filesystem::remove(temp.file("LISTFREQ.HRD"));
  std::filesystem::create_symlink(elsewhere.file("records"), temp.file("LISTFREQ.HRD"));
  // lchown changes the link itself, where chown would follow it to the target. The target still
  // belongs to root, which created it, so the two owners differ.
  ASSERT_EQ(::lchown(temp.file("LISTFREQ.HRD").c_str(), 65534, 65534), 0);
  const Bytes before = elsewhere.read("records");

  writeText("list.in", "frequency_hz,mode\n9410000,AM\n");
  const ToolRun r = run({"import", temp.file("list.in")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "pr2250rc-db: " + temp.file("LISTFREQ.HRD") + " -> " +
                       elsewhere.file("records") +
                       ": the link and the file it leads to have different owners; not written "
                       "through, nothing imported\n");
  // Neither side may change: the target keeps its bytes, and the link has not been replaced by a
  // new file.
  EXPECT_EQ(elsewhere.read("records"), before);
  EXPECT_TRUE(std::filesystem::is_symlink(temp.file("LISTFREQ.HRD")));

  const ToolRun listed = run({"list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // This is the record from SetUp, 5505000 Hz as list prints it, so the data was really read
  // through the link.
  EXPECT_NE(listed.out.find("5.505.000"), std::string::npos) << listed.out;
}

TEST_F(SpecialFilesTest, ARecordFilePastTheFormatsReachIsReadInBoundedMemory) {
  // A sparse file of 40,000 records: the readers hold the 32,768 the index can reach.
  std::filesystem::resize_file(temp.file("LISTFREQ.HRD"), 40'000 * 121);
  platform::RealDataDir dir(temp.path());
  std::string error;
  const std::unique_ptr<DataSet> set =
      DataSet::read(dir, DataSet::Access::kReadOnly, DataSet::Catalogue::kOptional, &error);
  ASSERT_NE(set, nullptr) << error;
  // The records held stop at the limit, while recordCount still reports the size of the file:
  // 7,232 records are counted but not kept.
  EXPECT_EQ(set->records().size(), 32'768u);
  EXPECT_EQ(set->recordCount(), 40'000);
  EXPECT_EQ(run({"export"}).status, 0);
  const ToolRun checked = run({"check"});
  EXPECT_NE(checked.out.find("40000 records; records from 32768 on cannot be indexed"),
            std::string::npos)
      << checked.out;
}

}  // namespace
}  // namespace pr2250::dbtool
