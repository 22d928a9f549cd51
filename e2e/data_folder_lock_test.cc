// SPDX-License-Identifier: GPL-3.0-or-later
// One console per data folder, end to end: a second console on the folder is refused
// with one line, and a console killed with SIGKILL leaves nothing that stops the next.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "e2e/console.h"

namespace e2e {
namespace {

TEST(DataFolderLockTest, SecondConsoleOnTheFolderIsRefusedWithOneLine) {
  // Given a console running in a folder, a second one started there should say that the
  // folder is in use and end with status 1, leaving the first running.
  Console console;
  TmuxSession& first = console.start();
  ASSERT_TRUE(first.waitFor("Alt-X Exit")) << first.screenText();

  TmuxSession second({PR2250RC_BINARY, "--com1", console.line().slavePath()}, console.dir().path());
  EXPECT_EQ(second.waitForExit(), 1);
  const std::string folder = std::filesystem::canonical(console.dir().path()).string();
  // The refusal names the holder: its program and process id.
  EXPECT_TRUE(second.waitFor("pr2250rc: data folder " + folder + " is in use by pr2250rc --com1"))
      << second.screenText();
  EXPECT_TRUE(second.waitFor("(process " + std::to_string(first.programPid()) + ")"))
      << second.screenText();

  EXPECT_NE(first.screenText().find("Alt-X Exit"), std::string::npos);
  first.sendKeys({"M-x"});
  EXPECT_EQ(first.waitForExit(), 0);
}

TEST(DataFolderLockTest, ConsoleStartsAfterTheLastOneWasKilled) {
  Console console;
  TmuxSession& killed = console.start();
  ASSERT_TRUE(killed.waitFor("Alt-X Exit")) << killed.screenText();
  ASSERT_EQ(::kill(killed.programPid(), SIGKILL), 0);
  ASSERT_TRUE(killed.waitForExit().has_value());

  TmuxSession& next = console.start();
  ASSERT_TRUE(next.waitFor("Alt-X Exit")) << next.screenText();
  next.sendKeys({"M-x"});
  EXPECT_EQ(next.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
