// SPDX-License-Identifier: GPL-3.0-or-later
// A sound device that blocks (ALSA's file plugin on a FIFO nobody writes): the console
// draws at once, its scan steps with the audio lost, and Alt+X ends it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"

namespace e2e {
namespace {

TEST(AudioStallTest, AFifoNobodyWritesKeepsNeitherTheScreenNorAltXNorTheScanWaiting) {
  Console console;
  console.dir().write("LISTFREQ.HRD",
                      pr2250::fixtures::Concat({pr2250::fixtures::Record(3'000'000, "AM"),
                                                pr2250::fixtures::Record(5'000'000, "AM")}));
  const std::string fifo = console.dir().file("receiver.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string config =
      "pcm.receiver {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n infile \"" +
      fifo + "\"\n format \"raw\"\n}\n";
  console.dir().write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
  setenv("ALSA_CONFIG_PATH", console.dir().file("asound.conf").c_str(), 1);
  TmuxSession& tmux = console.start({"--audio=receiver"});
  unsetenv("ALSA_CONFIG_PATH");
  ASSERT_TRUE(tmux.waitFor("3.000.000  AM")) << tmux.screenText();
  tmux.sendKeys({"M-s"});
  ASSERT_TRUE(tmux.waitFor("Stop on signal")) << tmux.screenText();
  tmux.sendKeys({"Down", "Enter", "Tab", "Up", "M-s"});
  ASSERT_TRUE(tmux.waitForGone("SCAN SELECTION")) << tmux.screenText();
  EXPECT_TRUE(tmux.waitFor("audio lost")) << tmux.screenText();
  EXPECT_FALSE(console.line().read(std::chrono::seconds(10), 8).empty()) << "the scan tunes";
  tmux.sendKeys({"Escape"});
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
