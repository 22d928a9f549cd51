// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db against a running console: an import is refused while a console holds the
// data folder, and works once the console has ended, also after a SIGKILL; the next
// console lists what it wrote.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e/console.h"

namespace e2e {
namespace {

ProcessResult importInto(const TempDir& dir) {
  const std::string csv = "frequency_hz,mode\n5505000,USB\n";
  dir.write("list.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
  return runProcess({PR2250RC_DB_BINARY, "-C", dir.path(), "import", dir.file("list.csv")});
}

TEST(DbToolTest, ImportIsRefusedWhileTheConsoleRunsAndWorksAfterIt) {
  // Given a console running in a folder, an import there should be refused with one line
  // naming the folder and change nothing; after Alt+X it should add the row.
  Console console;
  TmuxSession& session = console.start();
  ASSERT_TRUE(session.waitFor("Alt-X Exit")) << session.screenText();
  const std::vector<uint8_t> before = console.dir().read("LISTFREQ.HRD");

  const ProcessResult refused = importInto(console.dir());
  EXPECT_EQ(refused.status, 2);
  const std::string folder = std::filesystem::canonical(console.dir().path()).string();
  EXPECT_EQ(
      refused.output.rfind("pr2250rc-db: data folder " + folder + " is in use by pr2250rc ", 0), 0u)
      << refused.output;
  EXPECT_NE(refused.output.find("(process " + std::to_string(session.programPid()) + ")\n"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(console.dir().read("LISTFREQ.HRD"), before);

  session.sendKeys({"M-x"});
  ASSERT_EQ(session.waitForExit(), 0);
  const ProcessResult taken = importInto(console.dir());
  EXPECT_EQ(taken.status, 0) << taken.output;
  EXPECT_EQ(console.dir().read("LISTFREQ.HRD").size(), before.size() + 121);

  // The next console lists what the import wrote.
  TmuxSession& next = console.start();
  EXPECT_TRUE(next.waitFor(" 5.505.000  USB")) << next.screenText();
  next.sendKeys({"M-x"});
  EXPECT_EQ(next.waitForExit(), 0);
}

TEST(DbToolTest, ImportWorksAfterTheConsoleWasKilled) {
  Console console;
  TmuxSession& session = console.start();
  ASSERT_TRUE(session.waitFor("Alt-X Exit")) << session.screenText();
  ASSERT_EQ(::kill(session.programPid(), SIGKILL), 0);
  ASSERT_TRUE(session.waitForExit().has_value());

  const ProcessResult taken = importInto(console.dir());
  EXPECT_EQ(taken.status, 0) << taken.output;
  EXPECT_EQ(console.dir().read("LISTFREQ.HRD").size(), 121u);
}

TEST(DbToolTest, ListAndCheckReadADataSetOfReadOnlyFiles) {
  // Given a data set whose files all have mode 0444, list should show it and check should
  // read it whole, naming each file the console could not open for writing.
  Console console;
  ASSERT_EQ(importInto(console.dir()).status, 0);
  std::vector<std::string> names;
  for (const std::string& name : console.dir().names()) {
    if (name == "list.csv") continue;
    console.dir().makeReadOnly(name);
    names.push_back(name);
  }
  ASSERT_EQ(names.size(), 4u);

  const ProcessResult listed = runProcess({PR2250RC_DB_BINARY, "-C", console.dir().path(), "list"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output.rfind(" 5.505.000  USB", 0), 0u) << listed.output;

  const ProcessResult checked =
      runProcess({PR2250RC_DB_BINARY, "-C", console.dir().path(), "check"});
  EXPECT_EQ(checked.status, 1) << checked.output;
  for (const std::string& name : names) {
    EXPECT_NE(checked.output.find(name + ": cannot be opened for writing (Permission denied)"),
              std::string::npos)
        << checked.output;
  }
  EXPECT_EQ(std::count(checked.output.begin(), checked.output.end(), '\n'), 4) << checked.output;
}

class DbToolRefusalTest : public ::testing::TestWithParam<const char*> {
 protected:
  ProcessResult db(std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/env", std::string("LANG=") + GetParam(),
                                     PR2250RC_DB_BINARY, "-C", dir.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv);
  }
  TempDir dir;
};

TEST_P(DbToolRefusalTest, AMissAnExistingFileAndAFrequencyInHertzAreSaid) {
  ASSERT_EQ(runProcess({PR2250RC_BINARY, "--init", dir.path()}).status, 0);
  ASSERT_EQ(importInto(dir).status, 0);
  ProcessResult r = db({"list", "--find", "volmet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("pr2250rc-db: no entry holds \"volmet\""), std::string::npos) << r.output;
  EXPECT_EQ(db({"list", "--find", "5505"}).status, 0);

  dir.write("bookmarks.csv", {'k', 'e', 'p', 't'});
  r = db({"export", "--format", "gqrx", "-o", dir.file("bookmarks.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("bookmarks.csv exists; --force writes over it"), std::string::npos)
      << r.output;
  EXPECT_EQ(dir.read("bookmarks.csv"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
  EXPECT_EQ(db({"export", "--format", "gqrx", "--force", "-o", dir.file("bookmarks.csv")}).status,
            0);
  r = db({"export", "-o", dir.file("gqrx/bookmarks.csv")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find(": there is no folder " + dir.file("gqrx")), std::string::npos)
      << r.output;

  r = db({"delete", "5505000"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("pr2250rc-db: 5505000 kHz is above 29999.99 kHz"), std::string::npos)
      << r.output;
  r = db({"delete", "5505000Hz"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("deleted 5.505.000 (1 record)"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Languages, DbToolRefusalTest, ::testing::Values("C.UTF-8", "nl_NL.UTF-8"));

}  // namespace
}  // namespace e2e
