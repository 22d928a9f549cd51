// SPDX-License-Identifier: GPL-3.0-or-later
// The console's state across runs end to end: the panel's last setting shown and sent at
// the next start, the marked modes and the dwell time kept for the next scan, a fresh
// start with --no-restore, and a damaged state file ignored with one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace e2e
