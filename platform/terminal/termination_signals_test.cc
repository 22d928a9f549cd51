// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace platform {
namespace {

// Checks TerminationSignals against the process's real signal dispositions. One test sets a
// disposition, installs, looks at it, and looks again after the destructor; the other raises a
// signal and asks for it twice.
void (*handlerOf(int signal))(int) {
  struct sigaction current {};
  // A null new action makes this a pure query that changes nothing.
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

struct Disposition {
  int signal;
  void (*before)(int);
  bool caughtWhileInstalled;
};

// A signal the caller ignores stays ignored, SIGPIPE is ignored meanwhile, and every
// handler is the one it was before once the handlers are gone.
TEST(TerminationSignalsTest, IgnoredStayIgnoredAndEveryHandlerComesBack) {
  const Disposition cases[] = {
      {SIGHUP, SIG_IGN, false},   {SIGHUP, SIG_DFL, true},   {SIGUSR1, SIG_DFL, true},
      {SIGRTMAX, SIG_IGN, false}, {SIGPIPE, SIG_DFL, false}, {SIGPIPE, SIG_IGN, false},
  };
  for (const Disposition& c : cases) {
    SCOPED_TRACE(c.signal);
    setHandler(c.signal, c.before);
    {
      // Lives only to the end of this inner block, so the check after it sees what the destructor
      // put back.
      const auto signals = TerminationSignals::install();
      ASSERT_NE(signals, nullptr);
      const auto during = handlerOf(c.signal);
      if (c.caughtWhileInstalled) {
        // Neither ignored nor default means that a handler function is in place.
        EXPECT_NE(during, SIG_IGN);
        EXPECT_NE(during, SIG_DFL);
      } else {
        EXPECT_EQ(during, SIG_IGN);
      }
    }
    EXPECT_EQ(handlerOf(c.signal), c.before);
    // Leaves no ignored signal behind for the tests that follow.
    setHandler(c.signal, SIG_DFL);
  }
}

TEST(TerminationSignalsTest, ASignalWhileInstalledIsPending) {
  const auto signals = TerminationSignals::install();
  ASSERT_NE(signals, nullptr);
  EXPECT_FALSE(signals->takePending());
  // raise() returns after the handler has run, so the flag is already set below.
  raise(SIGUSR2);
  EXPECT_TRUE(signals->takePending());
  EXPECT_FALSE(signals->takePending());
}

}  // namespace
}  // namespace platform
