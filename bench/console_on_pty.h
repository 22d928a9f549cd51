// SPDX-License-Identifier: GPL-3.0-or-later
// The real console run by a benchmark on a pseudo-terminal of its own: the benchmark
// holds the master side as the terminal emulator, reads what the console draws and
// reads the console's figures from /proc.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/temp_dir.h"

namespace pr2250::bench {

using Steady = std::chrono::steady_clock;

// A file the build made, beside the benchmark's folder (build/bench/x -> build/NAME),
// unless the environment variable names another.
inline std::string buildFile(const char* argv0, const char* name, const char* envVar) {
  if (const char* path = std::getenv(envVar); path != nullptr && *path != '\0') return path;
  std::error_code ignored;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ignored);
  const std::filesystem::path folder =
      self.empty() ? std::filesystem::path(argv0).parent_path() : self.parent_path();
  return (folder.parent_path() / name).string();
}

// The console binary: $PR2250RC_BINARY or ../pr2250rc.
inline std::string consoleBinary(const char* argv0) {
  return buildFile(argv0, "pr2250rc", "PR2250RC_BINARY");
}
// The shipped catalogue: $PR2250RC_TRANSMIS_MOD or ../TRANSMIS.MOD.
inline std::string shippedCatalogue(const char* argv0) {
  return buildFile(argv0, "TRANSMIS.MOD", "PR2250RC_TRANSMIS_MOD");
}

// The console binary, with the shipped catalogue copied into `dir`; nothing, after a
// line on stderr naming `program`, when either is missing.
inline std::optional<std::string> consoleWithCatalogue(const char* argv0, const char* program,
                                                       const platform::TempDir& dir) {
  const std::string binary = consoleBinary(argv0);
  std::error_code error;
  if (!std::filesystem::exists(binary) ||
      !std::filesystem::copy_file(shippedCatalogue(argv0), dir.file("TRANSMIS.MOD"), error)) {
    std::fprintf(stderr, "%s: no %s or TRANSMIS.MOD beside it\n", program, binary.c_str());
    return std::nullopt;
  }
  return binary;
}

// A pseudo-terminal pair; the master stays here, the slave is opened by path.
class PtyPair {
 public:
  PtyPair(int width, int height) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slavePath_ = ptsname(master_);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = static_cast<unsigned short>(height);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  ~PtyPair() { close(master_); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }

  // Reads until nothing has arrived for `timeoutMs`, appending to `out`; the number of
  // bytes read.
  size_t drain(std::string& out, int timeoutMs) {
    size_t total = 0;
    char buffer[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return total;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return total;
      out.append(buffer, static_cast<size_t>(n));
      total += static_cast<size_t>(n);
    }
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};

// Fields of /proc/PID/status ("VmHWM", "voluntary_ctxt_switches"), the number only.
inline std::optional<int64_t> procStatusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return std::nullopt;
}

// utime + stime of /proc/PID/stat, in milliseconds (the kernel counts in clock ticks).
inline std::optional<double> procCpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = stat.rfind(')');  // the command name may hold blanks
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(end + 2));
  std::string skip;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i < 14; ++i) fields >> skip;
  long long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return std::nullopt;
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Time on the CPU from /proc/PID/schedstat, in milliseconds, at nanosecond resolution.
inline std::optional<double> procRunMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return static_cast<double>(ns) / 1e6;
}

// The console started in `dir` with the slave of `terminal` as its controlling
// terminal and standard streams, TERM=xterm-256color, a UTF-8 locale and its state
// folder inside `dir`.
class ConsoleProcess {
 public:
  ConsoleProcess(const std::string& binary, const std::string& dir, const PtyPair& terminal,
                 const std::vector<std::string>& args) {
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const std::string slave = terminal.slavePath();
    started_ = Steady::now();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(126);
      ioctl(fd, TIOCSCTTY, 0);
      dup2(fd, STDIN_FILENO);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      if (fd > STDERR_FILENO) close(fd);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      // The state kept between runs goes with the run's folder, not into the user's.
      setenv("XDG_STATE_HOME", (dir + "/.state").c_str(), 1);
      execv(cargv[0], cargv.data());
      _exit(127);
    }
  }
  ~ConsoleProcess() {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  pid_t pid() const { return pid_; }
  Steady::time_point started() const { return started_; }

  // Sends SIGTERM and waits up to `timeoutMs`; the exit status, or nothing when it did
  // not exit normally in time (it is then killed).
  std::optional<int> terminate(PtyPair& terminal, int timeoutMs = 5000) {
    kill(pid_, SIGTERM);
    const auto until = Steady::now() + std::chrono::milliseconds(timeoutMs);
    std::string ignored;
    int status = 0;
    while (Steady::now() < until) {
      terminal.drain(ignored, 10);  // the last screen must not block it
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  Steady::time_point started_;
};

// Reads what comes for `ms` milliseconds, quiet or not (the clock redraws every second).
inline void readScreenFor(PtyPair& pty, std::string& out, int ms) {
  const auto until = Steady::now() + std::chrono::milliseconds(ms);
  while (Steady::now() < until) pty.drain(out, 10);
}

// Each key's bytes in one write, so that Alt's escape and its letter arrive together,
// and what the console draws for 300 ms after each.
inline void sendKeys(PtyPair& terminal, const std::vector<std::string>& keys, std::string& screen) {
  for (const std::string& key : keys) {
    (void)!write(terminal.master(), key.data(), key.size());
    readScreenFor(terminal, screen, 300);
  }
}

// Waits up to 10 s for the console's first screen, then scans the AM entries (Alt+S opens
// SCAN SELECTION, typing AM finds the mode, Enter marks it, Alt+S starts) and lets the
// scan run 2 s. False when no screen came.
inline bool startAmScan(PtyPair& terminal, std::string& screen) {
  const auto deadline = Steady::now() + std::chrono::seconds(10);
  while (screen.find("Exit") == std::string::npos && Steady::now() < deadline) {
    readScreenFor(terminal, screen, 50);
  }
  if (screen.find("Exit") == std::string::npos) return false;
  sendKeys(terminal, {"\x1bs", "A", "M", "\r", "\x1bs"}, screen);
  readScreenFor(terminal, screen, 2000);
  return true;
}

// The ALSA capture device "receiver": ALSA's file plugin reading `samples` (16-bit mono
// at the rate the console asks for) from `dir`/`name`, a plugin with no clock that the
// console reads at real time by its own pacing. ALSA_CONFIG_PATH is set to name it.
inline void captureFromFile(const platform::TempDir& dir, const std::string& name,
                            const std::vector<int16_t>& samples) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  dir.write(name, std::vector<uint8_t>(bytes, bytes + samples.size() * 2));
  const std::string config =
      "pcm.receiver {\n type file\n slave.pcm { type null }\n file \"/dev/null\"\n"
      " infile \"" +
      dir.file(name) + "\"\n format \"raw\"\n}\n";
  dir.write("asound.conf", std::vector<uint8_t>(config.begin(), config.end()));
  setenv("ALSA_CONFIG_PATH", dir.file("asound.conf").c_str(), 1);
}

// Time on the CPU of all the process's threads, from /proc/PID/task/*/schedstat, in
// milliseconds at nanosecond resolution (utime and stime count 10 ms ticks, too coarse
// for a console that uses a fraction of a per cent).
inline std::optional<double> procThreadsRunMs(pid_t pid) {
  std::error_code error;
  double total = 0;
  bool any = false;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (!(in >> ns)) continue;
    total += static_cast<double>(ns) / 1e6;
    any = true;
  }
  if (!any) return std::nullopt;
  return total;
}

// Plessey.SYS for receiver address 63 on COM1, with the default offsets.
inline std::vector<uint8_t> presetsOnCom1() {
  return {0x3F, 0, 0, 0, 0xD6, 0x06, 0, 0, 0x20, 0x03, 0, 0, 0xB0, 0x04, 0, 0, 0x00, 0x00};
}

}  // namespace pr2250::bench
