// SPDX-License-Identifier: GPL-3.0-or-later
// A console that ends without its shutdown (killed, or ended by an I/O error) writes no
// index and no state at exit: the next start must say that it rebuilt the index, and the
// modes marked for scanning and the flags of their entries must come back all the same.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"
#include "e2e/process.h"

namespace e2e {
namespace {

TEST(ScanMarksKillTest, AKilledConsoleKeepsItsScanMarksAndTheNextStartSaysItRebuiltTheIndex) {
  // Given a scan started on the AM entries and the console then killed, the next start
  // should say that it rebuilt the index, have AM marked still, and keep the AM entry
  // flagged for scanning in the index it writes at its exit.
  Console console;
  console.dir().write("LISTFREQ.HRD",
                      pr2250::fixtures::Concat({pr2250::fixtures::Record(3'000'000, "AM"),
                                                pr2250::fixtures::Record(4'000'000, "USB")}));
  TmuxSession& first = console.start();
  ASSERT_TRUE(first.waitFor("3.000.000  AM")) << first.screenText();
  first.sendKeys({"M-s"});
  ASSERT_TRUE(first.waitFor("SCAN SELECTION")) << first.screenText();
  first.sendKeys({"Down", "Enter", "M-s"});
  ASSERT_TRUE(first.waitForGone("SCAN SELECTION")) << first.screenText();
  const std::vector<uint8_t> frame = console.line().read(kFrameWait, kFrameSize);
  ASSERT_EQ(frame.size(), kFrameSize);
  EXPECT_EQ(frameHertz(frame.data()), 3'000'000) << "the scan is on the AM entry";
  ASSERT_EQ(::kill(first.programPid(), SIGKILL), 0);
  ASSERT_TRUE(first.waitForExit().has_value());
  EXPECT_FALSE(console.dir().exists("FREQLIST.NDX")) << "the index lived in memory only";

  TmuxSession& next = console.start();
  EXPECT_TRUE(next.waitFor("FREQLIST.NDX rebuilt")) << next.screenText();
  next.sendKeys({"Down"});
  EXPECT_TRUE(next.waitForGone("FREQLIST.NDX rebuilt")) << "a key takes the notice away";
  next.sendKeys({"M-x"});
  ASSERT_EQ(next.waitForExit(), 0);
  const ProcessResult listed =
      runProcess({PR2250RC_DB_BINARY, "-C", console.dir().path(), "list", "--scan"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_EQ(listed.output, " 3.000.000  AM                        0  scan\n");
}

}  // namespace
}  // namespace e2e
