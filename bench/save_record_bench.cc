// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long saving an entry dialog's record takes on a database of 16,000 records in
// a temporary folder: a new frequency (the record appended and forced to the disk, its
// entry inserted in frequency order) and an edited record (overwritten in place).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/big_database.h"
#include "bench/timing.h"
#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/mode_catalogue.h"
#include "database_window/entry_dialog.h"
#include "database_window/save_record.h"
#include "platform/system/data_dir.h"
#include "platform/system/temp_dir.h"

namespace {

constexpr int kRuns = 21;
constexpr int32_t kRecords = 16000;

// Median milliseconds of kRuns runs of `run(i)`; the runs that failed are counted.
double medianMs(const std::function<bool(int)>& run, int* failures) {
  int i = 0;
  return pr2250::bench::medianMs(
      kRuns, [] {}, [&] { *failures += run(i++) ? 0 : 1; });
}
// A frequency `index` does not hold yet, the i-th from the top of the range down.
int32_t newFrequency(const pr2250::LongKeyCollection& index, int i) {
  int32_t f = 29'999'990 - 10 * i;
  while (index.find(f).found) f -= 7;
  return f;
}

}  // namespace

int main() {
  platform::TempDir temp;
  platform::RealDataDir dir(temp.path());
  pr2250::bench::WriteBigDatabase(dir, kRecords, false, false);
  pr2250::OpenDatabase db;
  if (!pr2250::FrequencyRecordFile::open(dir, &db.RecordFile).ok()) {
    std::fprintf(stderr, "save_record_bench: cannot open %s\n", pr2250::kRecordFileName);
    return 1;
  }
  db.FrequencyIndex = pr2250::RebuildIndex(*db.RecordFile);
  db.ModeCatalogue = pr2250::BuildModeCatalogue(pr2250::bench::BigDatabaseModes());

  int failures = 0;
  const double appendMs = medianMs(
      [&db](int i) {
        pr2250::EntryDialog dialog(db, nullptr, nullptr);
        pr2250::FrequencyRecord record;
        record.setFrequency(newFrequency(*db.FrequencyIndex, i));
        record.setModeName("CW");
        dialog.showNewRecord(record);
        return pr2250::SaveRecord(dialog, nullptr);
      },
      &failures);
  std::printf("save of a new frequency (append, sync, insert into %d entries): %.3f ms\n", kRecords,
              appendMs);

  const double editMs = medianMs(
      [&db](int i) {
        pr2250::EntryDialog dialog(db, nullptr, nullptr);
        const int position = (i * 761) % db.FrequencyIndex->count();
        const auto entry = *db.FrequencyIndex->itemAt(position);
        dialog.showRecord(db.RecordFile->readRecord(entry.RecordNumber));
        dialog.commentMemo()->setText("edited " + std::to_string(i));
        return pr2250::SaveRecord(dialog, nullptr);
      },
      &failures);
  std::printf("save of an edited record (read, overwrite in place, sync): %.3f ms\n", editMs);
  std::printf("records now: %d, entries: %d, refused saves: %d\n", db.RecordFile->recordCount(),
              db.FrequencyIndex->count(), failures);
  db.RecordFile->close();
  return failures == 0 ? 0 : 1;
}
