// SPDX-License-Identifier: GPL-3.0-or-later
// How the console ends when it is told to from outside: signals, a terminal that
// goes away, and standard input or output that is no terminal at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The terminal as a shell expects it back: main screen, cursor shown, no mouse reports.
void expectTerminalRestored(const TmuxSession& tmux) {
  EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.paneFormat("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.paneFormat("#{mouse_any_flag}"), "0");
}

struct SignalCase {
  const char* name;
  int signal;
  bool savesAndLeaves;  // runs the normal shutdown; otherwise restores and dies by the signal
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class FatalSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(FatalSignalTest, LeavesTheTerminalAsItWas) {
  // No core files from the signals that dump one; the tmux server passes the limit on.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  ASSERT_EQ(tmux.paneFormat("#{alternate_on}"), "1");
  const int signal = GetParam().signal;
  ASSERT_EQ(kill(tmux.programPid(), signal), 0);
  const std::optional<int> status = tmux.waitForExit();
  ASSERT_TRUE(status.has_value());
  if (GetParam().savesAndLeaves) {
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(console.dir().exists("FREQLIST.NDX"));
  } else {
    EXPECT_EQ(*status, 128 + signal) << "the signal's own status, as the shell reports it";
  }
  expectTerminalRestored(tmux);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FatalSignalTest,
    ::testing::Values(SignalCase{"Term", SIGTERM, true}, SignalCase{"Hup", SIGHUP, true},
                      SignalCase{"Int", SIGINT, true}, SignalCase{"Usr1", SIGUSR1, true},
                      SignalCase{"Usr2", SIGUSR2, true}, SignalCase{"Alrm", SIGALRM, true},
                      SignalCase{"Vtalrm", SIGVTALRM, true}, SignalCase{"Prof", SIGPROF, true},
                      SignalCase{"Stkflt", SIGSTKFLT, true}, SignalCase{"Pwr", SIGPWR, true},
                      SignalCase{"Xcpu", SIGXCPU, true}, SignalCase{"Rtmin", SIGRTMIN, true},
                      SignalCase{"Quit", SIGQUIT, false}, SignalCase{"Trap", SIGTRAP, false},
                      SignalCase{"Sys", SIGSYS, false}, SignalCase{"Segv", SIGSEGV, false}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(TerminationTest, SigpipeIsIgnored) {
  // A write to a pipe whose reader went fails where it happens; the console goes on.
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  ASSERT_EQ(kill(tmux.programPid(), SIGPIPE), 0);
  EXPECT_FALSE(tmux.waitForExit(milliseconds(300)).has_value());
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  expectTerminalRestored(tmux);
}

TEST(TerminationTest, SigtermOvertakesPastedKeys) {
  // Given 500 step keys pasted, each of which sends a frame, SIGTERM should end
  // the console at once with the index written, not after the keys.
  Console console;
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(focusThePanel(tmux)) << tmux.screenText();
  tmux.sendKeys(std::vector<std::string>(500, "PPage"));
  ASSERT_FALSE(console.line().read(milliseconds(300), 8).empty()) << "the keys send frames";
  const auto signalled = steady_clock::now();
  ASSERT_EQ(kill(tmux.programPid(), SIGTERM), 0);
  std::optional<int> status;
  while (!status && steady_clock::now() - signalled < std::chrono::seconds(20)) {
    console.line().read(milliseconds(10));
    status = tmux.waitForExit(milliseconds(0));
  }
  const auto took = steady_clock::now() - signalled;
  EXPECT_EQ(status, 0);
  EXPECT_LT(took, milliseconds(1000))
      << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
  EXPECT_TRUE(console.dir().exists("FREQLIST.NDX"));
}

TEST(TerminationTest, SigtermDuringTheFatalBoxRunsTheShutdown) {
  // The box waits for a key with no deadline; the signal must end it every time.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Console console;
    std::remove(console.dir().file("Plessey.SYS").c_str());
    TmuxSession& tmux = console.start();
    ASSERT_TRUE(tmux.waitFor("Vital file missing.")) << tmux.screenText();
    ASSERT_EQ(kill(tmux.programPid(), SIGTERM), 0);
    EXPECT_EQ(tmux.waitForExit(std::chrono::seconds(5)), 1);
    EXPECT_TRUE(tmux.waitFor("Cannot run the program  -- vital file missing --"))
        << tmux.screenText();
    EXPECT_TRUE(console.dir().exists("Plessey.SYS"));
  }
}

TEST(TerminationTest, AHeldMouseButtonDoesNotHoldOffTheEnd) {
  // Given the left button pressed on the status line and never let go, SIGTERM and
  // SIGHUP should still end the console at once, its shutdown run and nothing chosen.
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Console console;
    TmuxSession& tmux = console.start();
    ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
    tmux.press(2, 24);  // on "Alt-X Exit"
    EXPECT_FALSE(tmux.waitForExit(milliseconds(300)).has_value()) << "Alt-X fired on the press";
    ASSERT_EQ(kill(tmux.programPid(), signal), 0);
    EXPECT_EQ(tmux.waitForExit(std::chrono::seconds(5)), 0);
    EXPECT_TRUE(console.dir().exists("FREQLIST.NDX")) << "the shutdown ran";
    expectTerminalRestored(tmux);
  }
}

struct RedirectCase {
  const char* name;
  const char* redirection;
};

void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.name; }

class NotATerminalTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(NotATerminalTest, RefusesWithOneLineBeforeTouchingAFile) {
  Console console;
  std::remove(console.dir().file("Plessey.SYS").c_str());
  console.dir().write("FREQLIST.NDX", {1, 2, 3});
  std::vector<std::string> command = {"sh", "-c",
                                      std::string("exec \"$0\" \"$@\" ") + GetParam().redirection};
  for (const std::string& arg : console.command()) command.push_back(arg);
  TmuxSession tmux(command, console.dir().path());
  EXPECT_EQ(tmux.waitForExit(), 2);
  const std::vector<unsigned char> error = console.dir().read("stderr.txt");
  const std::string text(error.begin(), error.end());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("terminal"), std::string::npos) << text;
  EXPECT_FALSE(console.dir().exists("Plessey.SYS"));
  EXPECT_EQ(console.dir().read("FREQLIST.NDX"), (std::vector<unsigned char>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(
    Redirected, NotATerminalTest,
    ::testing::Values(RedirectCase{"InputAtEndOfFile", "</dev/null 2>stderr.txt"},
                      RedirectCase{"InputFromADevice", "2>stderr.txt </dev/zero"},
                      RedirectCase{"OutputToAFile", ">stdout.txt 2>stderr.txt"}),
    [](const ::testing::TestParamInfo<RedirectCase>& info) { return info.param.name; });

// The console on a pseudo-terminal of the test's own, which is not its controlling
// terminal: closing the master side is a hang-up without SIGHUP.
class OwnTerminal {
 public:
  explicit OwnTerminal(Console& console) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const winsize size{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = ptsname(master_);
    const std::vector<std::string> command = console.command();
    const std::string directory = console.dir().path();
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
      for (int target = 0; target < 3; ++target) dup2(fd, target);
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      std::vector<char*> argv;
      for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~OwnTerminal() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the screen output until `text` has come.
  bool waitFor(const std::string& text) {
    std::string seen;
    const auto end = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < end && seen.find(text) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) seen.append(buffer, static_cast<size_t>(n));
    }
    return seen.find(text) != std::string::npos;
  }

  void hangUp() {
    close(master_);
    master_ = -1;
  }

  // The exit status, and the processor time used, once the program has ended.
  std::optional<int> waitForExit(milliseconds& cpu) {
    const auto end = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < end) {
      int status = 0;
      rusage usage{};
      if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        reaped_ = true;
        cpu = milliseconds((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000);
        if (!WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

TEST(TerminationTest, HangUpRunsTheShutdownWithoutSpinning) {
  Console console;
  OwnTerminal terminal(console);
  ASSERT_TRUE(terminal.waitFor("Exit"));
  std::this_thread::sleep_for(milliseconds(200));
  terminal.hangUp();
  milliseconds cpu{0};
  EXPECT_EQ(terminal.waitForExit(cpu), 0);
  EXPECT_LT(cpu, milliseconds(500)) << "processor time of the whole run";
  EXPECT_TRUE(console.dir().exists("FREQLIST.NDX"));
}

}  // namespace
}  // namespace e2e
