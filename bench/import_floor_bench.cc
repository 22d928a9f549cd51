// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the time the real pr2250rc-db takes to import a list into an empty database
// beside the floor, measured in the same run in the same folder: writing the bytes that
// import leaves (LISTFREQ.HRD and FREQLIST.NDX) with one write and one fsync each, and
// that with the rename and folder fsync a replacement safe from crashes needs, which is the
// floor the import is judged against; and beside them a start of pr2250rc-db that does
// nothing (--version). Rounds of the import and the floors alternate; the figures are
// medians. Then the import's peak resident memory for lists of 4,096 to 32,767 rows, and
// what each row adds to it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/big_database.h"
#include "bench/console_on_pty.h"
#include "bench/timing.h"
#include "platform/system/temp_dir.h"

namespace {

namespace b = pr2250::bench;

constexpr int kRounds = 9;

// Our CSV of `rows` rows of distinct frequencies in no particular order, each with a
// two-line comment and every receiver column, as an export writes them.
std::string listOf(int rows) {
  const auto& modes = b::BigDatabaseModes();
  std::string csv = "frequency_hz,mode,comment,receiver_mode,filter,agc,bfo,class,scan,record\r\n";
  for (int n = 0; n < rows; ++n) {
    csv += std::to_string(b::BigDatabaseFrequency(n)) + ',' + modes[static_cast<size_t>(n) % 10] +
           ",\"Station " + std::to_string(n) + "\nheard 23:15 UTC\",USB,8.0,medium,128,0," +
           std::to_string(n % 3 == 0) + ",\r\n";
  }
  return csv;
}

void writeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

std::string readFile(const std::string& path) {
  std::string bytes;
  std::vector<char> chunk(1 << 16);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;) bytes.append(chunk.data(), n);
  ::close(fd);
  return bytes;
}

// An empty database: no records, no index, the catalogue of the list's modes.
void emptyDatabase(const platform::TempDir& dir) {
  std::error_code ignored;
  std::filesystem::remove(dir.file("FREQLIST.NDX"), ignored);
  platform::RealDataDir data(dir.path());
  b::WriteBigDatabase(data, 0, false);
}

struct Run {
  double ms = 0;
  long peakKb = 0;
  int status = -1;
};

// `argv` run to its end, its output thrown away.
Run spawnRun(std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Run run;
  pid_t pid = -1;
  const auto start = b::Steady::now();
  const int rc = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.ms = b::ms(b::Steady::now() - start);
  run.peakKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// pr2250rc-db -C DIR import --skip-bad LIST.
Run importRun(const std::string& binary, const platform::TempDir& dir, const std::string& list) {
  return spawnRun({binary, "-C", dir.path(), "import", "--skip-bad", list});
}

// The floor: the files the import wrote, written again, one write and one fsync each.
double floorMs(const platform::TempDir& dir, const std::string& records, const std::string& index) {
  const auto start = b::Steady::now();
  for (const auto& [name, bytes] : {std::pair{"floor.HRD", &records}, {"floor.NDX", &index}}) {
    const int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    [[maybe_unused]] const ssize_t n = ::write(fd, bytes->data(), bytes->size());
    ::fsync(fd);
    ::close(fd);
  }
  return b::ms(b::Steady::now() - start);
}

// What a replacement that survives a crash takes at the least: each file written beside
// the old one and fsynced, renamed over it, and the folder fsynced.
double replacementFloorMs(const platform::TempDir& dir, const std::string& records,
                          const std::string& index) {
  const auto start = b::Steady::now();
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const auto& [name, bytes] : {std::pair{"floor.HRD", &records}, {"floor.NDX", &index}}) {
    const std::string fresh = dir.file(std::string(name) + ".new");
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) break;
    [[maybe_unused]] const ssize_t n = ::write(fd, bytes->data(), bytes->size());
    ::fsync(fd);
    ::close(fd);
    ::rename(fresh.c_str(), dir.file(name).c_str());
    ::fsync(folder);
  }
  ::close(folder);
  return b::ms(b::Steady::now() - start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Alternating rounds of the import and the floor for a list of `rows` rows.
bool compare(const std::string& binary, const platform::TempDir& dir, int rows) {
  const std::string list = dir.file("list.csv");
  writeFile(list, listOf(rows));
  std::vector<double> imports, floors, replacements, starts;
  Run last;
  for (int round = 0; round < kRounds; ++round) {
    emptyDatabase(dir);
    last = importRun(binary, dir, list);
    imports.push_back(last.ms);
    starts.push_back(spawnRun({binary, "--version"}).ms);
    const std::string records = readFile(dir.file("LISTFREQ.HRD"));
    const std::string index = readFile(dir.file("FREQLIST.NDX"));
    floors.push_back(floorMs(dir, records, index));
    replacements.push_back(replacementFloorMs(dir, records, index));
  }
  const double importMs = median(imports), floor = median(floors);
  const auto records = std::filesystem::file_size(dir.file("LISTFREQ.HRD"));
  std::printf(
      "import of %d rows (%ju records written): %.1f ms (%.2f us/row), floor (write + fsync of "
      "%ju + %ju bytes) %.1f ms: %.1fx%s\n",
      rows, static_cast<uintmax_t>(records / 121), importMs, 1000 * importMs / rows,
      static_cast<uintmax_t>(records),
      static_cast<uintmax_t>(std::filesystem::file_size(dir.file("FREQLIST.NDX"))), floor,
      importMs / floor, last.status == 1 || last.status == 0 ? "" : " (FAILED)");
  std::printf(
      "  with a rename and a folder fsync after each file: %.1f ms; the import is %.1fx "
      "(the floor the goal is judged against: a replacement that leaves the old or the new "
      "database whole after a crash cannot do less for each file)\n",
      median(replacements), importMs / median(replacements));
  std::printf("  a start of pr2250rc-db that does nothing (--version): %.1f ms\n", median(starts));
  return last.status == 0 || last.status == 1;
}

}  // namespace

int main(int, char** argv) {
  const std::string binary = b::buildFile(argv[0], "pr2250rc-db", "PR2250RC_DB_BINARY");
  platform::TempDir dir;
  bool ok = compare(binary, dir, 32767);  // half of them refused: the index is full
  ok &= compare(binary, dir, 16380);      // all added: a full index

  const std::string list = dir.file("list.csv");
  long firstKb = 0;
  int firstRows = 0;
  for (int rows : {4096, 8192, 16380, 32767}) {
    writeFile(list, listOf(rows));
    long peakKb = 0;
    for (int round = 0; round < 3; ++round) {
      emptyDatabase(dir);
      peakKb = std::max(peakKb, importRun(binary, dir, list).peakKb);
    }
    if (firstRows == 0) {
      firstKb = peakKb;
      firstRows = rows;
      std::printf("peak RSS of an import of %d rows: %ld kB\n", rows, peakKb);
      continue;
    }
    std::printf("peak RSS of an import of %d rows: %ld kB, %+.2f kB/row over %d rows\n", rows,
                peakKb, static_cast<double>(peakKb - firstKb) / (rows - firstRows), firstRows);
  }
  return ok ? 0 : 1;
}
