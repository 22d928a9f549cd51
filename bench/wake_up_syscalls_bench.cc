// SPDX-License-Identifier: GPL-3.0-or-later
// Counts with `strace -c` the system calls the real console makes while a rigctld
// client sends 3,000 `f` requests one after another (goal: at most 5 a request) and
// while it sits idle for 10 s (goal: at most 8 a second, the clock's second one
// wake-up), and prints the figures and strace's table of each.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/console_on_pty.h"
#include "bench/rigctl_client.h"
#include "bench/rigctld_console.h"
#include "bench/timing.h"
#include "platform/net/free_port.h"

namespace {

namespace b = pr2250::bench;
using b::Steady;

// Runs the console on a scratch folder, connects a client and traces the process twice with
// strace: first during a burst of requests, then at rest. A Strace object attaches in its
// constructor, and its stop() must return before parseSummary reads the file, since strace writes
// the table as it ends. The totals are then divided by the requests answered or the seconds
// elapsed. The goals are only printed; the exit status asks for a successful attach and an answer
// to every request.
constexpr int kRequests = 3000;
constexpr int kIdleSeconds = 10;

struct SyscallCount {
  std::string name;
  long calls = 0;
  long errors = 0;
};

// What strace -c wrote: one entry per system call, then "total".
std::vector<SyscallCount> parseSummary(const std::string& path) {
  std::vector<SyscallCount> counts;
  std::ifstream in(path);
  for (std::string text; std::getline(in, text);) {
    std::istringstream fields(text);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    // Keeps only rows that begin with a number. The heading starts with "%" and the rulers with
    // dashes, so both are skipped, as are blank lines.
    if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos) {
      continue;
    }
    SyscallCount c;
    c.name = words.back();
    c.calls = std::stol(words[3]);
    // The errors column is blank when a call never failed, which leaves five words instead of six.
    // "12.50 0.000100 2 50 3 read" gives 50 calls and 3 errors; without the 3, the fifth word is
    // already the name.
    if (words.size() >= 6) c.errors = std::stol(words[4]);
    counts.push_back(c);
  }
  return counts;
}

// strace -c attached to a process until stop() detaches it.
class Strace {
 public:
  // Returns only when strace has reported that it is attached or has closed its stderr, so work
  // started afterwards is counted. If it fails, attached() stays false.
  Strace(pid_t pid, const std::string& summary) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string target = std::to_string(pid);
      // The table goes to the file through -o, which leaves the pipe for strace's messages.
      execlp("strace", "strace", "-c", "-o", summary.c_str(), "-p", target.c_str(), nullptr);
      // Reached only if strace could not be started. _exit skips the exit handlers and stdio
      // buffers copied from the parent.
      _exit(127);
    }
    // The parent must give up its write end, or read() would never see the end of the pipe when
    // strace quits without attaching.
    close(fds[1]);
    // strace says "Process N attached" on stderr once it traces.
    std::string said;
    char buffer[256];
    // The text is gathered across reads, since the word may arrive in pieces.
    for (ssize_t n; said.find("attached") == std::string::npos &&
                    (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
      said.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    attached_ = said.find("attached") != std::string::npos;
  }
  bool attached() const { return attached_; }
  // Detaches; strace then writes its summary.
  void stop() {
    // Makes a second call harmless, so the destructor can follow an explicit stop(). It also keeps
    // a failed fork's -1 from kill(), which would take it as every process it may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    // Once strace has been reaped, its summary is complete.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ~Strace() { stop(); }

 private:
  pid_t pid_ = -1;
  bool attached_ = false;
};

// The member pointer selects calls or errors. A summary without a "total" row, such as an empty or
// absent file, gives 0.
long totalOf(const std::vector<SyscallCount>& counts, long SyscallCount::*field) {
  for (const SyscallCount& c : counts) {
    if (c.name == "total") return c.*field;
  }
  return 0;
}

void printTable(const std::vector<SyscallCount>& counts) {
  for (const SyscallCount& c : counts) {
    if (c.name == "total") continue;
    std::printf("    %-16s %7ld calls %7ld errors\n", c.name.c_str(), c.calls, c.errors);
  }
}

}  // namespace

int main(int /*argc*/, char** argv) {
  platform::TempDir dir;
  const std::optional<std::string> found =
      b::consoleWithCatalogue(argv[0], "wake_up_syscalls_bench", dir);
  if (!found) return 1;
  dir.write("LISTFREQ.HRD", {});
  dir.write("Plessey.SYS", b::presetsOnCom1());

  b::RigctldConsole console(*found, dir.path());
  const uint16_t port = console.port();
  const auto finish = [&](int status) { return console.finish(status); };

  const int client = b::connectTo(port);
  if (client < 0) {
    std::fprintf(stderr, "wake_up_syscalls_bench: the console did not listen on port %u\n", port);
    return finish(1);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the first screens are drawn
  std::printf("system calls of the console (strace -c), rigctld on loopback\n");

  const std::string requestsFile = dir.file("requests.strace");
  int answered = 0;
  {
    Strace strace(console.process().pid(), requestsFile);
    if (!strace.attached()) {
      std::fprintf(stderr, "wake_up_syscalls_bench: strace could not attach\n");
      return finish(1);
    }
    while (answered < kRequests && b::exchange(client, "f\n", 1)) ++answered;
    strace.stop();
  }
  const std::vector<SyscallCount> requests = parseSummary(requestsFile);
  const long requestCalls = totalOf(requests, &SyscallCount::calls);
  std::printf("  %d f requests: %ld system calls, %.2f per request (goal at most 5), %ld errors\n",
              answered, requestCalls, static_cast<double>(requestCalls) / answered,
              totalOf(requests, &SyscallCount::errors));
  printTable(requests);

  const std::string idleFile = dir.file("idle.strace");
  double seconds = 0;
  {
    Strace strace(console.process().pid(), idleFile);
    if (!strace.attached()) return finish(1);
    const auto start = Steady::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    // Stopped before the clock is read, so the calls traced up to the detaching fall within the
    // seconds they are divided by.
    strace.stop();
    seconds = std::chrono::duration<double>(Steady::now() - start).count();
  }
  const std::vector<SyscallCount> idle = parseSummary(idleFile);
  const long idleCalls = totalOf(idle, &SyscallCount::calls);
  std::printf("  idle %.1f s: %ld system calls, %.2f per second (goal at most 8), %ld errors\n",
              seconds, idleCalls, static_cast<double>(idleCalls) / seconds,
              totalOf(idle, &SyscallCount::errors));
  printTable(idle);
  close(client);
  return finish(answered == kRequests ? 0 : 1);
}
