// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's index when FREQLIST.NDX cannot stand for the records: built from them and
// always said on the standard error; one that a read error keeps from being read is
// never written over.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "dbtool/dbtool_fixture.h"
#include "platform/system/faulty_data_dir.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Record;

class RebuiltIndexTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    writeRecords({Record(3'000'000, "AM"), Record(4'000'000, "USB")});
    // An index of its own, written as an import writes it, with the AM entry flagged.
    ASSERT_EQ(importText("frequency_hz,mode,scan\n5000000,CW,1\n", {"--format", "csv"}).status, 0);
    writeRecords({Record(3'000'000, "AM"), Record(4'000'000, "USB"), Record(5'000'000, "CW")});
  }
  ToolRun runThrough(platform::DataDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", temp.path()});
    std::istringstream in;
    std::ostringstream out, err;
    ToolRun r;
    r.status = RunDbToolOn(&dir, args, platform::TextCharset::kUtf8, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
};

constexpr const char* kRebuilt =
    "; the index was rebuilt from LISTFREQ.HRD, no entry is marked for scanning\n";

// Given FREQLIST.NDX missing, damaged or not matching the records, list, export, import
// and delete should each say in one line that the index was rebuilt, and why.
TEST_F(RebuiltIndexTest, EveryCommandSaysWhyTheIndexWasRebuilt) {
  const std::vector<uint8_t> index = temp.read("FREQLIST.NDX");
  const std::vector<uint8_t> records = temp.read("LISTFREQ.HRD");
  struct Case {
    const char* why;
    void (*spoil)(const platform::TempDir& dir);
  };
  const Case cases[] = {
      {"none", [](const platform::TempDir& dir) { std::remove(dir.file("FREQLIST.NDX").c_str()); }},
      {"not a readable index",
       [](const platform::TempDir& dir) {
         dir.write("FREQLIST.NDX", {1, 2, 3});
       }},
      {"does not match LISTFREQ.HRD",
       [](const platform::TempDir& dir) {
         dir.write("LISTFREQ.HRD", fixtures::Concat({Record(3'000'000, "AM")}));
       }},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"list"}, {"export"}, {"import", temp.file("more.csv")}, {"delete", "3000"}};
  writeText("more.csv", "frequency_hz,mode\n6000000,AM\n");
  for (const Case& c : cases) {
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(std::string(c.why) + ", " + command[0]);
      temp.write("FREQLIST.NDX", index);
      temp.write("LISTFREQ.HRD", records);
      c.spoil(temp);
      const ToolRun r = run(command);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find("pr2250rc-db: " + temp.file("FREQLIST.NDX: ") + c.why + kRebuilt),
                std::string::npos)
          << r.err;
    }
  }
  temp.write("FREQLIST.NDX", index);
  temp.write("LISTFREQ.HRD", records);
  EXPECT_EQ(run({"list"}).err, "") << "an index that stands for the records is used silently";
}

// Given a read error on FREQLIST.NDX, list should say so and list the rebuilt index, and
// import and delete should change nothing: the index they would write over holds the
// scan marks, and the disk is failing.
TEST_F(RebuiltIndexTest, AReadErrorOnTheIndexIsSaidAndNeverWrittenOver) {
  const std::vector<uint8_t> index = temp.read("FREQLIST.NDX");
  const std::vector<uint8_t> records = temp.read("LISTFREQ.HRD");
  writeText("more.csv", "frequency_hz,mode\n6000000,AM\n");
  platform::RealDataDir real(temp.path());
  platform::FaultyDataDir faulty(&real);
  faulty.failOn(platform::FileOp::kRead, EIO, "FREQLIST.NDX");

  const ToolRun listed = runThrough(faulty, {"list"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find(" 5.000.000  CW"), std::string::npos) << listed.out;
  EXPECT_EQ(
      listed.err,
      "pr2250rc-db: " + temp.file("FREQLIST.NDX: cannot be read (Input/output error)") + kRebuilt);
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"import", temp.file("more.csv")}, {"delete", "3000"}}) {
    SCOPED_TRACE(command[0]);
    const ToolRun r = runThrough(faulty, command);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "pr2250rc-db: " +
                         temp.file("FREQLIST.NDX: cannot be read (Input/output error); nothing "
                                   "changed (remove it to have the index rebuilt from "
                                   "LISTFREQ.HRD)\n"));
    EXPECT_EQ(temp.read("FREQLIST.NDX"), index);
    EXPECT_EQ(temp.read("LISTFREQ.HRD"), records);
  }
}

}  // namespace
}  // namespace pr2250::dbtool
