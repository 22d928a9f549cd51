// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the database's start-up figures on a full-size database in a temporary folder:
// the index rebuild from 32,767 records, the load of a full 16,380-entry FREQLIST.NDX
// (alone, and with the check against the records), a start without the index (with the
// rebuild) and one with an empty index (every entry added), and the peak memory of the process. The
// goals: the rebuild within 5 ms, the start with the rebuild within 15 ms.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bench/big_database.h"
#include "bench/timing.h"
#include "database/data_files.h"
#include "platform/system/data_dir.h"
#include "platform/system/temp_dir.h"

namespace {

using pr2250::bench::medianMs;

constexpr int kRuns = 7;

long peakKiB() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  platform::TempDir temp;
  platform::RealDataDir dir(temp.path());
  // The files are built in a child process, so that the peak memory printed below is
  // that of reading them.
  if (const pid_t child = fork(); child == 0) {
    pr2250::bench::WriteBigDatabase(dir);
    _exit(0);
  } else {
    int status = 0;
    waitpid(child, &status, 0);
  }
  const std::vector<uint8_t> indexFile = temp.read(pr2250::kIndexFileName);
  const long baseKiB = peakKiB();

  int entries = 0;
  // What a run made is dropped before the next, outside the time measured.
  std::unique_ptr<pr2250::LongKeyCollection> index;
  std::optional<pr2250::DataFiles> files;
  const double rebuildMs = medianMs(
      kRuns, [&] { index.reset(); },
      [&] {
        std::unique_ptr<pr2250::FrequencyRecordFile> file;
        if (!pr2250::FrequencyRecordFile::open(dir, &file).ok()) return;
        index = pr2250::RebuildIndex(*file);
        entries = index->count();
        file->close();
      });
  std::printf("rebuild of FREQLIST.NDX from 32767 records: %.2f ms (%d entries)\n", rebuildMs,
              entries);

  const double loadMs = medianMs(
      kRuns, [] {},
      [&] {
        pr2250::ObjectStream s(dir, pr2250::kIndexFileName,
                               pr2250::ObjectStream::Mode::kOpenExisting);
        auto object = s.getObject();
        entries = dynamic_cast<pr2250::LongKeyCollection&>(*object).count();
      });
  std::printf("load of a full FREQLIST.NDX: %.2f ms (%d entries, %zu bytes)\n", loadMs, entries,
              indexFile.size());

  bool rebuilt = true;
  const double startMs = medianMs(
      kRuns,
      [&] {
        files.reset();
        temp.write(pr2250::kIndexFileName, indexFile);
      },
      [&] {
        files.emplace(dir);
        files->loadIndex();
        if (!files->openRecordFile()) return;
        rebuilt = files->indexRebuilt();
        files->closeRecordFile();
      });
  std::printf("index load, delete and check against 32767 records: %.2f ms (%s)\n", startMs,
              rebuilt ? "rebuilt" : "kept");

  // A start without FREQLIST.NDX: the failed load, the record file opened and the index
  // rebuilt from it.
  int rebuiltEntries = 0;
  const double startWithRebuildMs = medianMs(
      kRuns, [&] { files.reset(); },
      [&] {
        files.emplace(dir);
        files->loadIndex();
        if (!files->openRecordFile()) return;
        rebuiltEntries = files->indexRebuilt() ? files->database().FrequencyIndex->count() : -1;
        files->closeRecordFile();
      });
  std::printf(
      "start-up without FREQLIST.NDX, with the rebuild from 32767 records: %.2f ms "
      "(%d entries rebuilt)\n",
      startWithRebuildMs, rebuiltEntries);

  // An index saved while the record file was still empty: it matches, and every record's
  // entry is added to it.
  int addedEntries = 0;
  const double startWithEmptyIndexMs = medianMs(
      kRuns,
      [&] {
        files.reset();
        pr2250::ObjectStream s(dir, pr2250::kIndexFileName, pr2250::ObjectStream::Mode::kCreate);
        s.putObject(pr2250::NewFrequencyIndex().get());
      },
      [&] {
        files.emplace(dir);
        files->loadIndex();
        if (!files->openRecordFile()) return;
        addedEntries = files->indexRebuilt() ? -1 : files->database().FrequencyIndex->count();
        files->closeRecordFile();
      });
  std::printf(
      "start-up with an empty FREQLIST.NDX, the records' entries added: %.2f ms "
      "(%d entries added)\n",
      startWithEmptyIndexMs, addedEntries);

  std::printf("peak memory (maxrss): %ld KiB (%ld KiB before the first run)\n", peakKiB(), baseKiB);
  return 0;
}
