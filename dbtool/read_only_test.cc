// SPDX-License-Identifier: GPL-3.0-or-later
// list, check and export on a data set whose files may only be read (a CD-ROM, another
// user's folder, mode 0444): they read it whole and change nothing; check says that the
// console would not start on it; import still refuses it.
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "dbtool/data_set.h"
#include "dbtool/dbtool_fixture.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// One command line with its exit status and the text it must print: standard output, except in
// AFileThatCannotBeReadIsStillStatusTwo, which keeps the error text in the same field.
struct Expected {
  std::vector<std::string> args;
  int status;
  std::string out;
};

// One line for each file, in the order check prints them, which is not the order of files below. A
// read-only index costs only the scan marks, so its line ends differently from the other three.
const std::string kCheckOfReadOnlySet =
    "Plessey.SYS: cannot be opened for writing (Permission denied); the console does not start "
    "on it\n"
    "TRANSMIS.MOD: cannot be opened for writing (Permission denied); the console does not start "
    "on it\n"
    "LISTFREQ.HRD: cannot be opened for writing (Permission denied); the console does not start "
    "on it\n"
    "FREQLIST.NDX: cannot be opened for writing (Permission denied); the console rebuilds the "
    "index and scan marks are lost\n";

// The scan mark of 14.235.670 comes from FREQLIST.NDX: the index was read, not rebuilt.
const Expected kReadingCommands[] = {
    {{"list"},
     0,
     " 7.000.000  AM                        0        Radio one\n"
     "14.235.670  RTTY                      1  scan  Sked\n"},
    {{"list", "--scan"}, 0, "14.235.670  RTTY                      1  scan  Sked\n"},
    {{"export"},
     0,
     "frequency_hz,mode,comment,receiver_mode,filter,agc,bfo,class,scan,record\r\n"
     "7000000,AM,Radio one,AM,0.1,short,128,0,0,0\r\n"
     "14235670,RTTY,Sked,AM,0.1,short,128,0,1,1\r\n"},
    {{"check"}, 1, kCheckOfReadOnlySet},
};

class ReadOnlyTest : public DbToolTest {
 protected:
  // The base set-up has to run first, because TRANSMIS.MOD is copied out of temp.
  void SetUp() override {
    DbToolTest::SetUp();
    // The last two numbers of an index entry are its record number and its scan mark. The RTTY
    // entry has 1 for both, which export prints as the closing "1,1" of that row.
    files = {
        {"TRANSMIS.MOD", temp.read("TRANSMIS.MOD")},
        {"LISTFREQ.HRD", fixtures::Concat({fixtures::Record(7000000, "AM", 0, "Radio one"),
                                           fixtures::Record(14235670, "RTTY", 0, "Sked")})},
        {"FREQLIST.NDX", fixtures::Index({fixtures::Entry(7000000, "AM", 0, 0, 0),
                                          fixtures::Entry(14235670, "RTTY", 0, 1, 1)})},
        {"Plessey.SYS", Bytes(18, 0)},
    };
    for (const auto& [name, bytes] : files) memory.put(name, bytes, /*readOnly=*/true);
  }

  // Runs a command on a directory object instead of a path, with empty standard input. No -C is
  // given, and the messages expected from it name files without a folder.
  ToolRun runOn(platform::DataDir& dir, const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    ToolRun r;
    r.status = RunDbToolOn(&dir, args, platform::TextCharset::kUtf8, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // The reader is passed in so that one comparison serves both the memory directory and the real
  // one in temp.
  void expectUnchanged(const std::function<Bytes(const std::string&)>& contents) {
    for (const auto& [name, bytes] : files) EXPECT_EQ(contents(name), bytes) << name;
  }

  std::vector<std::pair<std::string, Bytes>> files;
  platform::MemoryDataDir memory;
};

TEST_F(ReadOnlyTest, ReadingCommandsReadReadOnlyFilesAndChangeNothing) {
  for (const Expected& e : kReadingCommands) {
    const ToolRun r = runOn(memory, e.args);
    EXPECT_EQ(r.status, e.status) << e.args[0] << ": " << r.err;
    EXPECT_EQ(r.out, e.out) << e.args[0];
    // A rebuilt index is announced on standard error, so an empty text also shows that
    // FREQLIST.NDX was used as it stands.
    EXPECT_EQ(r.err, "") << e.args[0];
  }
  expectUnchanged([&](const std::string& name) { return memory.contents(name); });
}

TEST_F(ReadOnlyTest, CheckOfAWritableSetNamesOnlyTheReadOnlyFile) {
  // Storing the same bytes again changes only the read-only flag, which stays set for the index
  // alone. One such file is enough for status 1.
  for (const auto& [name, bytes] : files) memory.put(name, bytes, name == "FREQLIST.NDX");
  const ToolRun r = runOn(memory, {"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "FREQLIST.NDX: cannot be opened for writing (Permission denied); the console "
            "rebuilds the index and scan marks are lost\n");
  for (const auto& [name, bytes] : files) memory.put(name, bytes);
  EXPECT_EQ(runOn(memory, {"check"}).out, "no problems found\n");
}

TEST_F(ReadOnlyTest, AFileThatCannotBeReadIsStillStatusTwo) {
  platform::FaultyDataDir faulty(&memory);
  // The fault hits one file, and only when it is opened for reading; the read-only flags from
  // SetUp still hold beneath it.
  faulty.failOn(platform::FileOp::kOpenReadOnly, EIO, "LISTFREQ.HRD");
  const Expected cases[] = {
      {{"list"}, 2, "pr2250rc-db: LISTFREQ.HRD: cannot be opened: Input/output error\n"},
      {{"export"}, 2, "pr2250rc-db: LISTFREQ.HRD: cannot be opened: Input/output error\n"},
  };
  for (const Expected& e : cases) {
    const ToolRun r = runOn(faulty, e.args);
    EXPECT_EQ(r.status, e.status) << e.args[0];
    EXPECT_EQ(r.err, e.out) << e.args[0];
  }
  // check reports the failure on standard output and returns 2, not the 1 it gives for read-only
  // files. The line is searched for because findings on the other files may stand around it.
  const ToolRun checked = runOn(faulty, {"check"});
  EXPECT_EQ(checked.status, 2);
  EXPECT_NE(checked.out.find("LISTFREQ.HRD: cannot be opened for reading: Input/output error\n"),
            std::string::npos)
      << checked.out;
}

TEST_F(ReadOnlyTest, AWriteToASetReadForReadingIsAnIoError) {
  std::string error;
  std::unique_ptr<DataSet> set =
      DataSet::read(memory, DataSet::Access::kReadOnly, DataSet::Catalogue::kRequired, &error);
  ASSERT_NE(set, nullptr) << error;
  try {
    // Record 1 is written over record 0, so a write that got through would change the bytes and
    // fail expectUnchanged below.
    set->recordFile().writeRecord(0, set->records()[1]);
    // Without this line a write that throws nothing would pass the block silently.
    ADD_FAILURE() << "no I/O error";
  } catch (const platform::IoFailure& failure) {
    EXPECT_EQ(failure.file, "LISTFREQ.HRD");
    EXPECT_EQ(failure.code, platform::kNotOpenForWriting);
  }
  EXPECT_EQ(
      DataSet::read(memory, DataSet::Access::kReadWrite, DataSet::Catalogue::kRequired, &error),
      nullptr);
  expectUnchanged([&](const std::string& name) { return memory.contents(name); });
}

TEST_F(ReadOnlyTest, RealFilesOfMode0444AreReadAndImportIsRefused) {
  // The directory refuses read-only files by their permission bits, so this holds for
  // root too, whom the bits do not stop.
  for (const auto& [name, bytes] : files) {
    temp.write(name, bytes);
    temp.makeReadOnly(name);
  }
  for (const Expected& e : kReadingCommands) {
    // The expected texts are shared with the memory directory, so real files must give the same
    // "Permission denied" wording in check.
    const ToolRun r = run(e.args);
    EXPECT_EQ(r.status, e.status) << e.args[0] << ": " << r.err;
    EXPECT_EQ(r.out, e.out) << e.args[0];
  }
  const ToolRun imported = importText("frequency_hz,mode\n5505000,USB\n");
  EXPECT_EQ(imported.status, 2);
  EXPECT_EQ(imported.err, "pr2250rc-db: TRANSMIS.MOD: missing or not a readable mode catalogue\n");
  expectUnchanged([&](const std::string& name) { return temp.read(name); });
}

}  // namespace
}  // namespace pr2250::dbtool
