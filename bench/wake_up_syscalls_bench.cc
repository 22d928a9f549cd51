// SPDX-License-Identifier: GPL-3.0-or-later
// Counts with `strace -c` the system calls the real console makes while a rigctld
// client sends 3,000 `f` requests one after another (goal: at most 5 a request), 400
// `F` requests 30 ms apart, so that each sends its frame (goal: at most 5, the frame's
// and the screen's writes included), and Hamlib's own `rigctld -m 1` (its dummy rig)
// the same `F` requests, and while the console sits idle for 10 s (goal: at most 8 a
// second, the clock's second one wake-up), and prints the figures and strace's table
// of each; for `F` also the calls beyond the idle rate.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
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

constexpr int kRequests = 3000;
constexpr int kTunes = 400;
constexpr int kTuneSpacingMs = 30;  // more than a frame's 20 ms: every F sends one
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
  Strace(pid_t pid, const std::string& summary) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string target = std::to_string(pid);
      execlp("strace", "strace", "-f", "-c", "-o", summary.c_str(), "-p", target.c_str(), nullptr);
      _exit(127);
    }
    close(fds[1]);
    // strace says "Process N attached" on stderr once it traces.
    std::string said;
    char buffer[256];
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
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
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

// Sends kTunes `F` requests to `client` while `pid` is traced, each once the answer to
// the last came and kTuneSpacingMs after the last was sent; the system calls per request.
// `seconds` gets how long the requests took.
std::optional<double> syscallsPerTune(pid_t pid, int client, const std::string& summary,
                                      const char* who, double& seconds) {
  int answered = 0;
  {
    Strace strace(pid, summary);
    if (!strace.attached()) return std::nullopt;
    const auto start = Steady::now();
    while (answered < kTunes) {
      const std::string request = "F " + std::to_string(7'000'000 + 10 * (answered % 2)) + "\n";
      if (!b::exchange(client, request, 1)) break;
      ++answered;
      std::this_thread::sleep_until(start + std::chrono::milliseconds(kTuneSpacingMs * answered));
    }
    seconds = std::chrono::duration<double>(Steady::now() - start).count();
    strace.stop();
  }
  const std::vector<SyscallCount> counts = parseSummary(summary);
  const double perTune = static_cast<double>(totalOf(counts, &SyscallCount::calls)) / answered;
  std::printf("  %s, %d F requests %d ms apart: %.2f system calls per request, %ld errors\n", who,
              answered, kTuneSpacingMs, perTune, totalOf(counts, &SyscallCount::errors));
  printTable(counts);
  if (answered != kTunes) return std::nullopt;
  return perTune;
}

// Hamlib's rigctld with its dummy rig on a free port, ended with SIGTERM.
class HamlibRigctld {
 public:
  HamlibRigctld() : port_(platform::freeLoopbackPort()) {
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string port = std::to_string(port_);
      execlp("rigctld", "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(), nullptr);
      _exit(127);
    }
  }
  ~HamlibRigctld() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  HamlibRigctld(const HamlibRigctld&) = delete;
  HamlibRigctld& operator=(const HamlibRigctld&) = delete;
  pid_t pid() const { return pid_; }
  // A connection, once it listens (within 5 s); -1 if it never does.
  int connect() const {
    for (int i = 0; i < 500; ++i) {
      if (const int fd = b::connectTo(port_); fd >= 0) return fd;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  uint16_t port_;
  pid_t pid_ = -1;
};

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

  // The frames go to the serial line, which is read meanwhile, as a receiver would.
  std::atomic<bool> tuning{true};
  std::thread receiver([&] {
    std::string frames;
    while (tuning) {
      console.serialLine().drain(frames, 20);
      frames.clear();
    }
  });
  double tuneSeconds = 0;
  const std::optional<double> ours = syscallsPerTune(
      console.process().pid(), client, dir.file("tunes.strace"), "console", tuneSeconds);
  tuning = false;
  receiver.join();
  std::optional<double> peer;
  {
    HamlibRigctld hamlib;
    const int fd = hamlib.connect();
    if (fd >= 0) {
      double peerSeconds = 0;
      peer = syscallsPerTune(hamlib.pid(), fd, dir.file("hamlib.strace"), "Hamlib rigctld -m 1",
                             peerSeconds);
      close(fd);
    } else {
      std::printf("  Hamlib rigctld -m 1: not started (is rigctld installed?)\n");
    }
  }
  if (ours && peer) {
    std::printf("  F: console %.2f, Hamlib rigctld -m 1 %.2f system calls per request (%.2fx)\n",
                *ours, *peer, *ours / *peer);
  }

  const std::string idleFile = dir.file("idle.strace");
  double seconds = 0;
  {
    Strace strace(console.process().pid(), idleFile);
    if (!strace.attached()) return finish(1);
    const auto start = Steady::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    strace.stop();
    seconds = std::chrono::duration<double>(Steady::now() - start).count();
  }
  const std::vector<SyscallCount> idle = parseSummary(idleFile);
  const long idleCalls = totalOf(idle, &SyscallCount::calls);
  std::printf("  idle %.1f s: %ld system calls, %.2f per second (goal at most 8), %ld errors\n",
              seconds, idleCalls, static_cast<double>(idleCalls) / seconds,
              totalOf(idle, &SyscallCount::errors));
  printTable(idle);
  if (ours && seconds > 0) {
    // What the console does per request beyond what it does anyway while idle (the clock's
    // tick once a second), at the idle rate just measured.
    const double idlePerTune = static_cast<double>(idleCalls) / seconds * tuneSeconds / kTunes;
    std::printf("  F: console %.2f system calls per request beyond the idle rate (%.2f of %.2f)\n",
                *ours - idlePerTune, idlePerTune, *ours);
  }
  close(client);
  return finish(answered == kRequests ? 0 : 1);
}
