// SPDX-License-Identifier: GPL-3.0-or-later
// How the console writes its files at exit, end to end: planted links at the temporary
// names are left alone, a linked Plessey.SYS stays a link, and a folder that takes no new
// file gets its files rewritten in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// Starts the console, waits for the panel and leaves with Alt+X; returns the exit status.
std::optional<int> runAndQuit(Console& console) {
  TmuxSession& tmux = console.start();
  EXPECT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  return tmux.waitForExit();
}

TEST(DataFileSafetyTest, LinksPlantedAtTheTemporaryNamesAreLeftUntouched) {
  // Given links at Plessey.SYS.new and FREQLIST.NDX.new that lead to files of someone
  // else, should write both data files as plain files and leave those files and links be.
  Console console;
  TempDir elsewhere;
  const Bytes precious = {'k', 'e', 'e', 'p'};
  for (const char* name : {"Plessey.SYS", "FREQLIST.NDX"}) {
    elsewhere.write(name, precious);
    fs::create_symlink(elsewhere.file(name), console.dir().file(std::string(name) + ".new"));
  }
  EXPECT_EQ(runAndQuit(console), 0);
  for (const char* name : {"Plessey.SYS", "FREQLIST.NDX"}) {
    EXPECT_EQ(elsewhere.read(name), precious) << name;
    const std::string planted = console.dir().file(std::string(name) + ".new");
    ASSERT_TRUE(fs::is_symlink(planted)) << name;
    EXPECT_EQ(fs::read_symlink(planted), elsewhere.file(name)) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(console.dir().file(name)))) << name;
  }
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
  EXPECT_EQ(console.dir().read("FREQLIST.NDX").size(), 11u) << "the empty index";
}

TEST(DataFileSafetyTest, LinkedDataFilesStayLinks) {
  // Given Plessey.SYS and FREQLIST.NDX as relative links into another folder (the index's
  // file not made yet), two runs should leave both links in place and the files they
  // lead to written: the index made by the first run, read and deleted by the second
  // through its link, and written again there.
  Console console;
  TempDir shared;
  shared.write("presets", presetsFile(63, 0));
  fs::remove(console.dir().file("Plessey.SYS"));
  for (const auto& [name, target] :
       {std::pair{"Plessey.SYS", "presets"}, {"FREQLIST.NDX", "index"}}) {
    fs::create_symlink(fs::relative(shared.file(target), console.dir().path()),
                       console.dir().file(name));
  }
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(runAndQuit(console), 0) << "run " << run;
    EXPECT_TRUE(fs::is_symlink(console.dir().file("Plessey.SYS"))) << "run " << run;
    EXPECT_TRUE(fs::is_symlink(console.dir().file("FREQLIST.NDX"))) << "run " << run;
    EXPECT_EQ(shared.read("presets"), presetsFile(63, 0));
    EXPECT_EQ(shared.read("index").size(), 11u) << "the empty index, run " << run;
    EXPECT_EQ(shared.names(), (std::vector<std::string>{"index", "presets"}));
  }
}

TEST(DataFileSafetyTest, FolderThatTakesNoNewFileGetsItsFilesRewrittenInPlace) {
  // Given a folder that refuses new files while its files are writable, with an index
  // from an earlier run and a 20-byte Plessey.SYS of mode 0600, should run and end with
  // status 0, Plessey.SYS rewritten to 18 bytes with its mode kept and the index back.
  Console console;
  ASSERT_EQ(runAndQuit(console), 0);
  const Bytes index = console.dir().read("FREQLIST.NDX");
  Bytes presets = presetsFile(63, 0);
  presets.push_back(0xAA);
  presets.push_back(0x55);
  console.dir().write("Plessey.SYS", presets);
  fs::permissions(console.dir().file("Plessey.SYS"), fs::perms(0600));
  if (!console.dir().refuseNewFiles()) GTEST_SKIP() << "this file system cannot refuse new files";

  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.screenText().find("pr2250rc:"), std::string::npos) << tmux.screenText();
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
  EXPECT_EQ(fs::status(console.dir().file("Plessey.SYS")).permissions(), fs::perms(0600));
  EXPECT_EQ(console.dir().read("FREQLIST.NDX"), index);
}

TEST(DataFileSafetyTest, PresetsThatCanBeNeitherReplacedNorRewrittenAreTheIoError) {
  // Without Plessey.SYS in a folder that takes no new file, the shutdown cannot write it:
  // the run-time I/O error, after the fatal box.
  Console console;
  fs::remove(console.dir().file("Plessey.SYS"));
  if (!console.dir().refuseNewFiles()) GTEST_SKIP() << "this file system cannot refuse new files";
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Vital file missing.")) << tmux.screenText();
  tmux.sendKeys({"Enter"});
  const std::optional<int> status = tmux.waitForExit();
  ASSERT_TRUE(status.has_value());
  // A folder without write permission refuses with EACCES; root meets the immutable
  // attribute instead, which refuses with EPERM.
  EXPECT_TRUE(*status == EACCES || *status == EPERM) << *status;
  EXPECT_TRUE(tmux.waitFor("Plessey.SYS: I/O error " + std::to_string(*status)))
      << tmux.screenText();
}

TEST(DataFileSafetyTest, IndexThatCannotBeSavedIsReportedAfterTheScreenIsBack) {
  // Given a folder in place of FREQLIST.NDX, the console should still start and end with
  // status 0, and say once, on the restored terminal, that the index was not saved.
  Console console;
  fs::create_directory(console.dir().file("FREQLIST.NDX"));
  // Wide enough for the line not to wrap.
  TmuxSession tmux({PR2250RC_BINARY, "--com1", console.line().slavePath()}, console.dir().path(),
                   PaneSetup{.width = 120});
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  const std::string line =
      "pr2250rc: FREQLIST.NDX: the index could not be saved (Is a directory); the next start "
      "rebuilds it";
  const std::string screen = tmux.screenText();
  EXPECT_NE(screen.find(line), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Alt-X Exit"), std::string::npos) << "printed on the console's screen";
  EXPECT_TRUE(fs::is_directory(console.dir().file("FREQLIST.NDX")));
}

TEST(DataFileSafetyTest, ALinkOfAnotherOwnerRefusesTheStartBeforeAnyFileIsWritten) {
  // Given Plessey.SYS as a link that another user made to a file, the console should
  // refuse to start with one line naming the link and its file, and write nothing.
  if (::geteuid() != 0) GTEST_SKIP() << "making a link of another owner needs root";
  Console console;
  TempDir elsewhere;
  elsewhere.write("victim", console.dir().read("Plessey.SYS"));
  const Bytes victim = elsewhere.read("victim");
  fs::remove(console.dir().file("Plessey.SYS"));
  fs::create_symlink(elsewhere.file("victim"), console.dir().file("Plessey.SYS"));
  ASSERT_EQ(::lchown(console.dir().file("Plessey.SYS").c_str(), 65534, 65534), 0);
  const std::vector<std::string> names = console.dir().names();
  TmuxSession tmux(console.command(), console.dir().path(), PaneSetup{.width = 200});
  EXPECT_EQ(tmux.waitForExit(), 1);
  EXPECT_TRUE(tmux.waitFor("pr2250rc: ./Plessey.SYS -> " + elsewhere.file("victim") +
                           ": the link and the file it leads to have different owners"))
      << tmux.screenText();
  EXPECT_EQ(elsewhere.read("victim"), victim);
  EXPECT_EQ(console.dir().names(), names);
}

TEST(DataFileSafetyTest, AFifoAsADataFileIsNamedAtOnce) {
  // Given a FIFO as LISTFREQ.HRD, the console should stop with the vital-file box and name
  // it; the database tool's readers should name it too, none of them waiting on it.
  Console console;
  fs::remove(console.dir().file("LISTFREQ.HRD"));
  ASSERT_EQ(::mkfifo(console.dir().file("LISTFREQ.HRD").c_str(), 0644), 0);
  TmuxSession tmux(console.command(), console.dir().path(), PaneSetup{.width = 200});
  ASSERT_TRUE(tmux.waitFor("Vital file missing.")) << tmux.screenText();
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(tmux.waitForExit(), 1);
  EXPECT_TRUE(tmux.waitFor("LISTFREQ.HRD (not a regular file)")) << tmux.screenText();
  for (const char* command : {"list", "check", "export"}) {
    const ProcessResult r = runProcess({PR2250RC_DB_BINARY, "-C", console.dir().path(), command});
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.output.find("LISTFREQ.HRD: not a regular file"), std::string::npos) << r.output;
  }
  EXPECT_TRUE(fs::is_fifo(console.dir().file("LISTFREQ.HRD")));
}

}  // namespace
}  // namespace e2e
