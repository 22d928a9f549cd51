// SPDX-License-Identifier: GPL-3.0-or-later
// The first run: --init makes a data directory the console starts in, never touches a
// file that is there, and a failed start tells which files are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

// Passes the folder as a separate argument and leaves the exit status to the caller, so each test
// decides whether a failure ends it (ASSERT) or is only recorded (EXPECT).
ProcessResult init(const std::string& folder) {
  return runProcess({PR2250RC_BINARY, "--init", folder});
}

TEST(FirstRunTest, InitMakesADirectoryTheConsoleStartsAndEndsIn) {
  TempDir dir;
  // Nothing here creates this folder, so --init has to make the directory as well as the files in
  // it.
  const std::string folder = dir.file("radio");
  const ProcessResult made = init(folder);
  EXPECT_EQ(made.status, 0) << made.output;
  for (const char* name : {"TRANSMIS.MOD", "LISTFREQ.HRD", "Plessey.SYS"})
    EXPECT_NE(made.output.find("made " + folder + "/" + name), std::string::npos) << made.output;
  EXPECT_EQ(dir.read("radio/TRANSMIS.MOD"), shippedModeCatalogue());

  TmuxSession tmux({PR2250RC_BINARY, "-C", folder}, dir.path());
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  // Looked at only after the frequency has shown up; on a screen not yet drawn, the absence of the
  // message would prove nothing.
  EXPECT_EQ(tmux.screenText().find("Vital file missing."), std::string::npos);
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  // Checked after the exit, so the index may be written as late as the console's shutdown.
  EXPECT_TRUE(std::filesystem::exists(folder + "/FREQLIST.NDX"));
}

TEST(FirstRunTest, InitKeepsAFileUnderAnotherLetterCase) {
  TempDir dir;
  const std::vector<unsigned char> presets = {1, 2, 3};
  dir.write("plessey.sys", presets);
  const ProcessResult made = init(dir.path());
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_NE(made.output.find("kept " + dir.file("plessey.sys")), std::string::npos) << made.output;
  EXPECT_EQ(dir.read("plessey.sys"), presets);
  // This relies on a file system that tells letter case apart; elsewhere the lower-case file would
  // answer to this name too.
  EXPECT_FALSE(std::filesystem::exists(dir.file("Plessey.SYS")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("TRANSMIS.MOD")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("LISTFREQ.HRD")));
}

TEST(FirstRunTest, FailedStartNamesTheMissingFileAndPointsAtInit) {
  TempDir dir;
  // A complete directory first, so that the file removed next is the only one missing.
  ASSERT_EQ(init(dir.path()).status, 0);
  std::filesystem::remove(dir.file("LISTFREQ.HRD"));
  TmuxSession tmux({PR2250RC_BINARY}, dir.path());
  ASSERT_TRUE(tmux.waitFor("Vital file missing.")) << tmux.screenText();
  // The message has to be on screen before Enter is sent; the text naming the file is awaited only
  // after that key.
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("LISTFREQ.HRD (No such file or directory); 'pr2250rc --init'"))
      << tmux.screenText();
  EXPECT_NE(tmux.screenText().find("Cannot run the program  -- vital file missing --"),
            std::string::npos);
  EXPECT_EQ(tmux.waitForExit(), 1);
}

TEST(FirstRunTest, MissingDataDirectoryIsRefusedBeforeTheScreen) {
  const ProcessResult result = runProcess({PR2250RC_BINARY, "-C", "/nonexistent/radio"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("pr2250rc: /nonexistent/radio: No such file or directory"),
            std::string::npos)
      << result.output;
}

// The parameter is the locale of the console's pane; the --init runs do not use it.
class DemoInitTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoInitTest, InitWithDemoFillsANewDatabaseTheConsoleShows) {
  // Given --init --demo, the new database should hold the demo stations the console lists;
  // a second --demo on that folder should leave the operator's database alone, status 1.
  TempDir dir;
  const std::string folder = dir.file("radio");
  // The folder is joined with '=' here and stands as its own argument in the second run, so both
  // spellings are exercised.
  const ProcessResult made = runProcess({PR2250RC_BINARY, "--init=" + folder, "--demo"});
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_NE(made.output.find("demo stations: added 45, replaced 0, unchanged 0, refused 0"),
            std::string::npos)
      << made.output;
  const std::vector<uint8_t> records = dir.read("radio/LISTFREQ.HRD");
  // The 45 stations reported as added, at 121 bytes each, make 5445 bytes, which leaves no room
  // for a header or trailer.
  EXPECT_EQ(records.size(), 45u * 121);

  const ProcessResult again = runProcess({PR2250RC_BINARY, "--init", folder, "--demo"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("LISTFREQ.HRD is there already; the demo stations go only into a "
                              "new database"),
            std::string::npos)
      << again.output;
  // Status 1 alone would not show that the refused run wrote nothing, so the bytes are compared.
  EXPECT_EQ(dir.read("radio/LISTFREQ.HRD"), records);

  PaneSetup pane;
  pane.lang = GetParam();
  TmuxSession tmux({PR2250RC_BINARY, "-C", folder}, dir.path(), pane);
  // Below 1 MHz the group before the first dot stays blank: 518000 Hz reads " .518.000", while
  // 2182000 Hz reads "2.182.000", with dots in both locales.
  ASSERT_TRUE(tmux.waitFor(" .518.000  NAVTEX")) << tmux.screenText();
  EXPECT_NE(tmux.screenText().find("2.182.000  USB"), std::string::npos) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoInitTest, ::testing::Values("C.UTF-8", "nl_NL.UTF-8"));

TEST(FirstRunTest, TheInstalledTreeShipsTheDemoList) {
  TempDir root;
  // Installs from the existing build directory into a temporary prefix, so the system's own /usr
  // is not touched.
  const ProcessResult installed = runProcess(
      {PR2250RC_CMAKE, "--install", PR2250RC_BUILD_DIR, "--prefix", root.path() + "/usr"});
  ASSERT_EQ(installed.status, 0) << installed.output;
  const std::string shipped = "usr/share/doc/pr2250rc/examples/demo-stations.csv";
  ASSERT_TRUE(root.exists(shipped)) << installed.output;
  std::ifstream source(PR2250RC_DEMO_LIST, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. If the source
  // list cannot be opened, the vector is empty and the comparison fails for any shipped file with
  // content.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(source)),
                                   std::istreambuf_iterator<char>());
  EXPECT_EQ(root.read(shipped), bytes);
}

}  // namespace
}  // namespace e2e
