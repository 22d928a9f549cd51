// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: what is refused with one line and status 2, and the forms that work.
#include "dbtool/commands.h"

#include <gtest/gtest.h>

#include "dbtool/dbtool_fixture.h"
#include "dbtool/options.h"
#include "platform/system/man_page_synopsis.h"

namespace pr2250::dbtool {
namespace {

// Each test starts from a new temporary folder that holds a mode catalogue but no LISTFREQ.HRD. A
// test whose command needs records lays them out first, and run() puts -C and the folder in front
// of the arguments given.
class CommandsTest : public DbToolTest {};

TEST_F(CommandsTest, AWrongCommandLineIsOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // `error` is the text between the program name and the hint to try --help. The last row shows
  // that asking for help does not excuse a wrong option beside it.
  const Case cases[] = {
      {{}, "no command given"},
      {{"lst"}, "unknown command \"lst\""},
      {{"list", "--replace"}, "option '--replace' does not go with \"list\""},
      {{"export", "--format", "xml"}, "unknown format \"xml\" (csv, gqrx, chirp, sdrpp, eibi)"},
      {{"import"}, "import wants one FILE"},
      {{"import", "a.csv", "--map", "AM"}, "option '--map' needs FROM=TO, not 'AM'"},
      {{"export", "-o"}, "option '-o' needs a FILE"},
      {{"check", "--bogus"}, "unknown option '--bogus'"},
      {{"check", "extra"}, "unexpected argument 'extra'"},
      {{"list", "--find", " "}, "option '--find' needs a TEXT, not ' '"},
      {{"-h", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    // With -C put in front, the empty list reaches the tool as a folder with no command after it.
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.error;
    // The whole of err is compared, so a further message, such as one about the absent
    // LISTFREQ.HRD, would fail the test.
    EXPECT_EQ(r.err,
              "pr2250rc-db: " + c.error + "\nTry 'pr2250rc-db --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CommandsTest, HelpVersionOutputFileAndStandardInput) {
  // rfind from position 0 can match only at the start, so this tests how the help begins.
  for (const char* help : {"--help", "-h"})
    EXPECT_EQ(run({help}).out.rfind("Usage: pr2250rc-db", 0), 0u) << help;
  for (const char* version : {"--version", "-V"})
    EXPECT_EQ(run({version}).out, std::string("pr2250rc-db ") + PR2250RC_VERSION + "\n");
  // No record file exists yet, so status 0 also shows that the help does not depend on the data.
  EXPECT_EQ(run({"list", "--help"}).status, 0) << "help goes with any command";

  // LISTFREQ.HRD now exists without a record, so the imported row becomes record 0, the last
  // column of the export below.
  writeRecords({});
  // The list has no mode column: --mode supplies AM. The options use the --name=value form here,
  // --output below takes its value as the next argument.
  const ToolRun imported = run({"import", "--format=csv", "-", "--mode=AM"},
                               "frequency_hz,comment\n7000000,from stdin\n");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(run({"export", "--output", temp.file("out.csv")}).status, 0);
  EXPECT_EQ(readText("out.csv"),
            "frequency_hz,mode,comment,receiver_mode,filter,agc,bfo,class,scan,record\r\n"
            "7000000,AM,from stdin,AM,8.0,medium,128,0,0,0\r\n");
}

TEST_F(CommandsTest, ExportWritesOverAFileOnlyWithForceAndNamesAMissingFolder) {
  writeRecords({fixtures::Record(7'000'000, "CW", 0, "Beacon")});
  writeText("bookmarks.csv", "the operator's own\n");
  ToolRun r = run({"export", "--format", "gqrx", "-o", temp.file("bookmarks.csv")});
  EXPECT_EQ(r.status, 2);
  // The line on the index comes first, as the records were written without FREQLIST.NDX; the
  // refusal follows it.
  EXPECT_EQ(r.err, rebuiltIndexLine() + "pr2250rc-db: " + temp.file("bookmarks.csv") +
                       " exists; --force writes over it\n");
  EXPECT_EQ(readText("bookmarks.csv"), "the operator's own\n");
  r = run({"export", "--format", "gqrx", "--force", "-o", temp.file("bookmarks.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(readText("bookmarks.csv").find("7000000"), std::string::npos);

  // The folder "gqrx" was never made, and the message has to name it apart from the file.
  r = run({"export", "-o", temp.file("gqrx/bookmarks.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, rebuiltIndexLine() + "pr2250rc-db: cannot write " +
                       temp.file("gqrx/bookmarks.csv") + ": there is no folder " +
                       temp.file("gqrx") + "\n");
  EXPECT_EQ(run({"list", "--force"}).status, 2) << "--force goes with export only";
}

TEST(DbToolManPageTest, TheSynopsisNamesEveryOption) {
  const std::string synopsis = platform::manPageSynopsis(PR2250RC_MAN_PAGE_SOURCE);
  // An empty synopsis ends the test here, rather than being reported as options missing from it.
  ASSERT_FALSE(synopsis.empty());
  EXPECT_EQ(platform::optionsMissingFrom(synopsis, CommandLineOptions()), "");
}

}  // namespace
}  // namespace pr2250::dbtool
