// SPDX-License-Identifier: GPL-3.0-or-later
// The console's state across runs end to end: the panel's last setting shown and sent at
// the next start, the marked modes and the dwell time kept for the next scan, the devices
// --comN gave, a fresh start with --no-restore that leaves the kept state alone, and a
// damaged state file ignored with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_.dir().write("LISTFREQ.HRD",
                         pr2250::fixtures::Concat({pr2250::fixtures::Record(3'000'000, "AM"),
                                                   pr2250::fixtures::Record(4'000'000, "USB")}));
  }
  // The one state file the first run left in this test's state folder.
  static std::string stateFile() {
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "pr2250rc";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files.push_back(entry.path().string());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : files[0];
  }
  int32_t nextHertz() {
    const std::vector<uint8_t> frame = console_.line().read(kFrameWait, kFrameSize);
    return frame.size() == kFrameSize ? frameHertz(frame.data()) : -1;
  }
  // First run: AM marked with a dwell time of 3 s, then 14,235.67 kHz typed on the panel.
  void runOnceAndQuit() {
    TmuxSession& tmux = console_.start();
    ASSERT_TRUE(tmux.waitFor("3.000.000  AM")) << tmux.screenText();
    tmux.sendKeys({"M-s"});
    ASSERT_TRUE(tmux.waitFor("SCAN SELECTION")) << tmux.screenText();
    tmux.sendKeys({"Down", "Enter", "Tab", "Up", "Up"});
    ASSERT_TRUE(tmux.waitFor("Dwell-time  3")) << tmux.screenText();
    tmux.sendKeys({"M-e"});
    ASSERT_TRUE(tmux.waitForGone("SCAN SELECTION")) << tmux.screenText();
    tmux.sendKeys({"F6"});
    tmux.typeText("14235.67");
    tmux.sendKeys({"Enter"});
    EXPECT_EQ(nextHertz(), 14'235'670);
    tmux.sendKeys({"M-x"});
    ASSERT_EQ(tmux.waitForExit(), 0);
  }

  Console console_;
};

TEST_F(StateTest, TheNextStartSendsTheLastSettingAndStartFindsTheMarkedMode) {
  runOnceAndQuit();
  TmuxSession& tmux = console_.start();
  EXPECT_EQ(nextHertz(), 14'235'670) << "sent once at start, unasked";
  ASSERT_TRUE(tmux.waitFor("14.235.67")) << tmux.screenText();
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "only once";
  tmux.sendKeys({"M-s"});
  ASSERT_TRUE(tmux.waitFor("Dwell-time  3")) << tmux.screenText();
  tmux.sendKeys({"M-s"});
  ASSERT_TRUE(tmux.waitForGone("SCAN SELECTION")) << tmux.screenText();
  EXPECT_FALSE(tmux.screenText().find("No frequencies complying") != std::string::npos);
  EXPECT_EQ(nextHertz(), 3'000'000) << "the AM entry, marked in the last run";
  tmux.sendKeys({"Escape"});
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST_F(StateTest, NoRestoreAndADamagedFileStartAsTheFirstRunDid) {
  runOnceAndQuit();
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged file" : "--no-restore");
    if (damaged) std::ofstream(stateFile(), std::ios::trunc) << "pr2250rc state 1\npanel x\n";
    TmuxSession& tmux = console_.start(damaged ? std::vector<std::string>{}
                                               : std::vector<std::string>{"--no-restore"});
    ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
    EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "nothing sent at start";
    tmux.sendKeys({"M-x"});
    ASSERT_EQ(tmux.waitForExit(), 0);
    const std::string warning = "the last run's state is ignored (line 2: bad panel)";
    EXPECT_EQ(tmux.joinedText().find(warning) != std::string::npos, damaged) << tmux.joinedText();
  }
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(StateTest, NoRestoreNeitherReadsNorWritesTheKeptState) {
  // Given a kept setting and mark, a --no-restore run that tunes elsewhere should leave the
  // file as it was, so that the next start restores the first run's setting.
  runOnceAndQuit();
  const std::string kept = contentsOf(stateFile());
  TmuxSession& fresh = console_.start({"--no-restore"});
  ASSERT_TRUE(fresh.waitFor("10.000.000")) << fresh.screenText();
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "nothing sent at start";
  fresh.typeText("7000");
  fresh.sendKeys({"Enter"});
  EXPECT_EQ(nextHertz(), 7'000'000);
  fresh.sendKeys({"M-x"});
  ASSERT_EQ(fresh.waitForExit(), 0);
  EXPECT_EQ(contentsOf(stateFile()), kept);

  TmuxSession& again = console_.start();
  EXPECT_EQ(nextHertz(), 14'235'670);
  again.sendKeys({"M-s"});
  EXPECT_TRUE(again.waitFor("Dwell-time  3")) << again.screenText();
  again.sendKeys({"Escape"});
  again.sendKeys({"M-x"});
  EXPECT_EQ(again.waitForExit(), 0);
}

TEST_F(StateTest, TheDeviceAComPortWasGivenIsKeptForTheNextStart) {
  // Given a run with --com1 on the line, a start without it should send the kept setting
  // there, show the device on the status line and in PRESET VALUES; a path given again
  // replaces the kept one.
  runOnceAndQuit();
  const std::string line = console_.line().slavePath();
  {
    TmuxSession plain({PR2250RC_BINARY}, console_.dir().path());
    EXPECT_EQ(nextHertz(), 14'235'670) << "the kept setting reached the kept device";
    ASSERT_TRUE(plain.waitFor("COM1 " + line)) << plain.screenText();
    EXPECT_EQ(plain.screenText().find("no such device"), std::string::npos) << plain.screenText();
    plain.sendKeys({"M-p"});
    ASSERT_TRUE(plain.waitFor("PRESET VALUES")) << plain.screenText();
    // The line under the COM buttons, beside the status line's.
    EXPECT_TRUE(plain.waitFor(line + " ")) << plain.screenText();
    const std::string screen = plain.screenText();
    EXPECT_NE(screen.find(line), screen.rfind(line)) << screen;
    plain.sendKeys({"Escape"});
    ASSERT_TRUE(plain.waitForGone("PRESET VALUES")) << plain.screenText();
    plain.sendKeys({"M-x"});
    ASSERT_EQ(plain.waitForExit(), 0);
  }
  {
    TmuxSession other({PR2250RC_BINARY, "--com1", "/dev/ttyNONE9"}, console_.dir().path());
    EXPECT_TRUE(other.waitFor("COM1 /dev/ttyNONE9: no such device")) << other.screenText();
    other.sendKeys({"M-x"});
    ASSERT_EQ(other.waitForExit(), 0);
  }
  EXPECT_NE(contentsOf(stateFile()).find("com1 /dev/ttyNONE9\n"), std::string::npos)
      << contentsOf(stateFile());
}

// Given the kept state in a state folder others may write, or a state file another user
// owns (what a neighbour could have planted there), the next start should ignore it with
// one line, show and send no kept setting, and keep no state there at exit.
TEST_F(StateTest, AStateANeighbourCouldHavePlantedIsNeitherRestoredNorWritten) {
  runOnceAndQuit();
  const std::string file = stateFile();
  const std::string folder = std::filesystem::path(file).parent_path().string();
  std::ifstream in(file);
  const std::string kept{std::istreambuf_iterator<char>(in), {}};
  struct Plant {
    const char* what;
    const char* why;
    bool (*plant)(const std::string& folder, const std::string& file);
    bool (*undo)(const std::string& folder, const std::string& file);
  };
  const Plant plants[] = {
      {"a folder others may write", "a folder another user owns or may write",
       [](const std::string& f, const std::string&) { return ::chmod(f.c_str(), 0777) == 0; },
       [](const std::string& f, const std::string&) { return ::chmod(f.c_str(), 0700) == 0; }},
      {"another user's file", "a file another user owns or may write",
       [](const std::string&, const std::string& f) { return ::chown(f.c_str(), 65534, 0) == 0; },
       [](const std::string&, const std::string& f) { return ::chown(f.c_str(), 0, 0) == 0; }},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.what);
    if (::geteuid() != 0 && std::string(p.what) == "another user's file") {
      std::printf("skipped %s: making another user's file needs root\n", p.what);
      continue;
    }
    ASSERT_TRUE(p.plant(folder, file));
    TmuxSession& tmux = console_.start();
    ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
    EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "nothing sent at start";
    tmux.sendKeys({"M-x"});
    ASSERT_EQ(tmux.waitForExit(), 0);
    const std::string text = tmux.joinedText();
    EXPECT_NE(text.find(file + ": the last run's state is ignored (" + p.why + ")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(file + ": the state could not be kept (" + p.why + ")"), std::string::npos)
        << text;
    std::ifstream after(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), kept);
    ASSERT_TRUE(p.undo(folder, file));
  }
}

}  // namespace
}  // namespace e2e
