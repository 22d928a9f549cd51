// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log and the recordings when the console dies during a hold: strace, attached
// to the console while it listens, kills it at each kind of system call it makes while a
// hold starts and lasts (strace's fault injection), and the next start must open the log,
// complete the open row as cut and leave every recording decodable. ENOSPC and EIO in the
// database's and the recordings' writes: the scan goes on, the status line says why, the
// complete rows stay. The kinds are shared out among the table's shards by their names;
// each shard counts the console's system calls itself. Figures are printed.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/listening_console.h"
#include "e2e/strace_counts.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kShards = 8;
const std::vector<ListenedEntry> kEntries = {{3'000'000, "AM"}, {5'000'000, "AM"}};
const std::vector<int> kMarkAm = {1};
constexpr int kDwellSeconds = 2;
constexpr int kHangSeconds = 2;
// The console starts fresh each time, so that the scan dialog's keys find its defaults.
const std::vector<std::string> kArgs = {"--record", "--no-restore"};

// strace attached to a running process; ends with it, or when interrupted.
class AttachedStrace {
 public:
  AttachedStrace(int pid, const std::vector<std::string>& options) {
    int err[2];
    if (pipe(err) != 0) return;
    std::vector<std::string> argv = {"strace", "-f"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-p", std::to_string(pid)});
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], 2);
      ::close(err[0]);
      ::close(err[1]);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp("strace", args.data());
      _exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
  }
  ~AttachedStrace() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
  }
  AttachedStrace(const AttachedStrace&) = delete;
  AttachedStrace& operator=(const AttachedStrace&) = delete;

  // Once strace says it holds every thread; false if it does not within kHeardWithin.
  bool attached() {
    std::string said;
    const auto end = std::chrono::steady_clock::now() + kHeardWithin;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{err_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(err_, buffer, sizeof buffer);
      if (n <= 0) return false;
      said.append(buffer, static_cast<size_t>(n));
      if (said.find("attached") != std::string::npos && said.back() == '\n') return true;
    }
    return false;
  }
  // Detaches (strace writes its summary then).
  void stop() {
    ::kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
    waited_ = true;
  }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  bool waited_ = false;
};

bool decodes(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (f == nullptr) return false;
  double buffer[4096];
  while (sf_read_double(f, buffer, 4096) > 0) {
  }
  sf_close(f);
  return info.samplerate == 16000 && info.channels == 1;
}

// The recordings in the folder, and how many of them libsndfile cannot decode.
std::pair<int, int> recordingsAndUndecodable(const std::string& dir) {
  int all = 0, bad = 0;
  const fs::path folder = fs::path(dir) / "heard";
  if (!fs::exists(folder)) return {0, 0};
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++all;
    if (!decodes(entry.path())) {
      ++bad;
      ADD_FAILURE() << entry.path() << " (" << fs::file_size(entry.path())
                    << " bytes) does not decode";
    }
  }
  return {all, bad};
}

int rowsIn(const HeardRows& rows, const std::string& state) {
  int n = 0;
  for (const auto& row : rows) n += row[HeardCsv::kState] == state;
  return n;
}

class HeardKillTest : public ::testing::Test {
 protected:
  // Starts the console scanning AM and waits until it listens; false when it does not.
  [[nodiscard]] bool listen() {
    feed_.tone = false;
    feed_.drain();
    if (!lc_.startScan(kArgs, kMarkAm, kDwellSeconds, kHangSeconds)) return false;
    return lc_.tmux().waitFor(" listening", kHeardWithin);
  }
  // A tone from now on, until a hold's row is open; false when none opens.
  [[nodiscard]] bool hold() {
    feed_.tone = true;
    return waitForRows(lc_.dir(), [](const HeardRows& rows) {
      return !rows.empty() && rows.back()[HeardCsv::kState] == "open";
    });
  }

  ListeningConsole lc_{kEntries};
  BurstFeed feed_{lc_.fifo()};
};

class HeardKillTableTest : public HeardKillTest, public ::testing::WithParamInterface<int> {};

// What the console makes of each system call while strace watches it, until `until` holds.
std::map<std::string, int> countWhile(ListeningConsole& lc, const std::string& summary,
                                      const std::function<bool()>& until) {
  AttachedStrace counting(lc.tmux().programPid(), {"-c", "-o", summary});
  if (!counting.attached()) return {};
  const bool reached = until();
  counting.stop();
  return reached ? straceSummaryCounts(summary) : std::map<std::string, int>{};
}

// Where a kill falls: at the Nth call of a kind, counted from strace's attaching while the
// console listens (the hold's start), or once the hold's row is open.
struct KillAt {
  std::string syscall;
  int when;
  bool fromTheRow;
};

TEST_P(HeardKillTableTest, AKillAtEachKindOfSystemCallOfAHoldLeavesARowCutAndRecordingsThatDecode) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  ASSERT_TRUE(lc_.ready() && feed_.ready());
  const std::string dir = lc_.dir();
  const std::string summary = dir + "/strace-summary";

  // The system calls of listening alone, of a hold's start (the tone until its row is
  // open) and of the hold going on (until its row's first update after 10 s).
  ASSERT_TRUE(listen()) << lc_.tmux().screenText();
  // Listening alone: two steps of the scan.
  const auto listening = countWhile(lc_, summary, [&] {
    return lc_.nextFrame(kFrameWait).has_value() && lc_.nextFrame(kFrameWait).has_value();
  });
  const auto starting = countWhile(lc_, summary, [&] { return hold(); });
  const auto lasting = countWhile(lc_, summary, [&] {
    return waitForRows(dir, [](const HeardRows& rows) {
      return !rows.empty() && rows.back()[HeardCsv::kState] == "open" &&
             std::stod(rows.back()[HeardCsv::kSeconds]) >= 9.9;
    });
  });
  ASSERT_GE(starting.count("openat"), 1u) << "the recording's file";
  ASSERT_GE(lasting.count("pwrite64"), 1u) << "the row's update";
  // The first kill is the test's own, during that hold.
  ASSERT_EQ(::kill(lc_.tmux().programPid(), SIGKILL), 0);
  ASSERT_TRUE(lc_.tmux().waitForExit().has_value());

  // Each kind the hold makes, halfway through what it made of it; and each kind only its
  // start makes, at the first.
  std::vector<KillAt> table;
  for (const auto& [syscall, count] : lasting)
    table.push_back({syscall, std::max(1, count / 2), true});
  for (const auto& [syscall, count] : starting) {
    if (listening.count(syscall) == 0) table.push_back({syscall, 1, false});
  }
  std::string kinds;
  std::set<std::string> all;
  for (const KillAt& k : table) all.insert(k.syscall);
  int runs = 0, cut = 0, noRow = 0, notReached = 0;
  std::string unreached;
  for (const KillAt& k : table) {
    const std::string kind = k.syscall + (k.fromTheRow ? " of the hold" : " of its start");
    if (std::hash<std::string>{}(kind) % kShards != static_cast<size_t>(GetParam())) continue;
    const std::string where = k.syscall + " #" + std::to_string(k.when) +
                              (k.fromTheRow ? " of the hold" : " of its start");
    kinds += " " + where + ",";
    SCOPED_TRACE(where);
    ASSERT_TRUE(listen()) << lc_.tmux().screenText();
    EXPECT_EQ(lc_.tmux().screenText().find(" log off"), std::string::npos)
        << "the log opens after the kill";
    const HeardRows before = heardRows(dir);
    EXPECT_EQ(rowsIn(before, "open"), 0) << "the open row was completed at the start";
    if (k.fromTheRow) {
      ASSERT_TRUE(hold()) << lc_.tmux().screenText();
    }
    {
      AttachedStrace killing(
          lc_.tmux().programPid(),
          {"-o", "/dev/null", "-e",
           "inject=" + k.syscall + ":signal=SIGKILL:when=" + std::to_string(k.when)});
      ASSERT_TRUE(killing.attached());
      feed_.tone = true;
      ++runs;
      // A kind the last start made by the way (a checkpoint's sync) may not come again.
      if (!lc_.tmux().waitForExit(k.fromTheRow ? seconds(60) : seconds(20)).has_value()) {
        EXPECT_FALSE(k.fromTheRow) << "the hold makes no more of it";
        ++notReached;
        unreached += " " + where;
        ::kill(lc_.tmux().programPid(), SIGKILL);
        ASSERT_TRUE(lc_.tmux().waitForExit().has_value());
      }
    }
    const HeardRows after = heardRows(dir);
    // Killed before the row was written, the hold left none.
    ++(after.size() > before.size() ? cut : noRow);
    if (k.fromTheRow) {
      EXPECT_GT(after.size(), before.size());
    }
  }
  // The last start completes the last kill's row.
  ASSERT_TRUE(listen()) << lc_.tmux().screenText();
  EXPECT_EQ(lc_.tmux().screenText().find(" log off"), std::string::npos);
  lc_.quit();
  EXPECT_EQ(lc_.tmux().waitForExit(), 0);
  const HeardRows rows = heardRows(dir);
  EXPECT_EQ(rowsIn(rows, "open"), 0);
  EXPECT_EQ(rowsIn(rows, "cut"), 1 + cut) << "each kill after its row was written leaves it cut";
  const auto [recordings, undecodable] = recordingsAndUndecodable(dir);
  std::printf(
      "heard kill table, shard %d of %d (%zu kinds of system call in a hold, %zu kills in the "
      "table):%s %d kills here, %d left the row cut, %d came before it was written, %d not "
      "reached%s; %d recordings, %d do not decode\n",
      GetParam() + 1, kShards, all.size(), table.size(), kinds.c_str(), runs, cut, noRow,
      notReached, unreached.c_str(), recordings, undecodable);
  EXPECT_EQ(undecodable, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, HeardKillTableTest, ::testing::Range(0, kShards));

// A fault strace puts into the writes of the database or of the recordings.
struct WriteFault {
  const char* error;
  bool database;  // or the recording being made
  const char* said;
};
const WriteFault kWriteFaults[] = {{"ENOSPC", true, " log off (disk full)"},
                                   {"EIO", true, " log off (read or write error)"},
                                   {"ENOSPC", false, " recording failed (No space left on device)"},
                                   {"EIO", false, " recording failed (Input/output error)"}};

class HeardWriteFaultTest : public HeardKillTest,
                            public ::testing::WithParamInterface<WriteFault> {};

TEST_P(HeardWriteFaultTest, TheScanGoesOnTheStatusLineSaysWhyAndTheCompleteRowsStay) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or may not trace here";
  const WriteFault& fault = GetParam();
  ASSERT_TRUE(lc_.ready() && feed_.ready());
  lc_.pane.width = 132;  // room for the reason on the status line
  const std::string dir = lc_.dir();
  ASSERT_TRUE(listen()) << lc_.tmux().screenText();
  // A first hold, complete before the fault.
  feed_.burst(BurstFeed::Kind::kTone, 3000);
  ASSERT_TRUE(waitForRows(dir, [](const HeardRows& rows) {
    return rows.size() == 1 && rows[0][HeardCsv::kState] == "done";
  }));
  const HeardRows complete = heardRows(dir);

  ASSERT_TRUE(hold()) << lc_.tmux().screenText();
  const HeardRows held = heardRows(dir);
  std::vector<std::string> paths;
  if (fault.database) {
    for (const char* suffix : {"", "-wal", "-journal"})
      paths.push_back(dir + "/heard.sqlite" + suffix);
  } else {
    paths.push_back(dir + "/heard/" + held.back()[HeardCsv::kRecording]);
  }
  std::vector<std::string> options = {"-o", "/dev/null"};
  for (const std::string& path : paths) options.insert(options.end(), {"-P", path});
  const std::string calls = "write,pwrite64,writev,fsync,fdatasync";
  options.insert(options.end(), {"-e", "inject=" + calls + ":error=" + fault.error});
  {
    AttachedStrace faulting(lc_.tmux().programPid(), options);
    ASSERT_TRUE(faulting.attached());
    EXPECT_TRUE(lc_.tmux().waitFor(fault.said, kHeardWithin)) << lc_.tmux().screenText();
    // The scan goes on: the hold ends and the next entry is tuned, and the one after.
    feed_.tone = false;
    const int32_t heldOn = std::stoi(held.back()[HeardCsv::kHertz]);
    const int32_t next = heldOn == kEntries[0].hertz ? kEntries[1].hertz : kEntries[0].hertz;
    EXPECT_TRUE(lc_.waitForTuned(next, kHeardWithin)) << lc_.tmux().screenText();
    EXPECT_TRUE(lc_.waitForTuned(heldOn, kHeardWithin)) << lc_.tmux().screenText();
    EXPECT_TRUE(lc_.tmux().waitFor(fault.said)) << "still said while the scan goes on";
    faulting.stop();
  }
  lc_.quit();
  EXPECT_EQ(lc_.tmux().waitForExit(), 0);

  const HeardRows rows = heardRows(dir);
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(rows[0], complete[0]) << "the complete row as it was";
  if (fault.database) {
    // The row the fault met was open: the next start cuts it, or it was never written.
    ASSERT_TRUE(listen()) << lc_.tmux().screenText();
    lc_.quit();
    EXPECT_EQ(lc_.tmux().waitForExit(), 0);
    const HeardRows after = heardRows(dir);
    EXPECT_EQ(rowsIn(after, "open"), 0);
    EXPECT_LE(after.size(), 2u);
  } else {
    // The log was not touched: the hold's row is complete and names its recording.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][HeardCsv::kState], "done");
    EXPECT_EQ(rows[1][HeardCsv::kRecording], held.back()[HeardCsv::kRecording]);
  }
  const auto [recordings, undecodable] = recordingsAndUndecodable(dir);
  std::printf(
      "heard write faults, %s in the %s's writes: %zu rows, %d recordings, %d do not decode\n",
      fault.error, fault.database ? "database" : "recording", rows.size(), recordings, undecodable);
  EXPECT_EQ(undecodable, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, HeardWriteFaultTest, ::testing::ValuesIn(kWriteFaults),
                         [](const ::testing::TestParamInfo<WriteFault>& info) {
                           return std::string(info.param.error) +
                                  (info.param.database ? "InTheDatabase" : "InTheRecording");
                         });

}  // namespace
}  // namespace e2e
