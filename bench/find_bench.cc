// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long a find takes on a full-size database (32,767 records, a full index of
// 16,380 entries) in a temporary folder: a text that no mode and no comment holds, so
// that every record is read and every entry compared, as Enter in the find field does;
// and a frequency, which looks at the index only. The goal: the full text search within
// 10 ms.
#include <cstdio>
#include <vector>

#include "bench/big_database.h"
#include "bench/timing.h"
#include "database/frequency_index.h"
#include "database/record_search.h"
#include "platform/system/data_dir.h"
#include "platform/system/temp_dir.h"

namespace {

constexpr int kRuns = 21;

}  // namespace

int main() {
  platform::TempDir temp;
  platform::RealDataDir dir(temp.path());
  pr2250::bench::WriteBigDatabase(dir, 32767, false, false);
  std::unique_ptr<pr2250::FrequencyRecordFile> file;
  if (!pr2250::FrequencyRecordFile::open(dir, &file).ok()) return 1;
  const auto index = pr2250::RebuildIndex(*file);
  const std::optional<pr2250::FindQuery> text = pr2250::ParseFindQuery("Stat1on 9");
  const std::optional<pr2250::FindQuery> frequency = pr2250::ParseFindQuery("14235.67");

  int found = 0;
  size_t bytes = 0;
  const double textMs = pr2250::bench::medianMs(
      kRuns, [] {},
      [&] {
        std::vector<uint8_t> records;
        if (!file->tryReadAll(&records).ok()) return;
        bytes = records.size();
        found = pr2250::FindTextMatch(*index, records, 0, text->folded);
      });
  int nearest = 0;
  const double frequencyMs = pr2250::bench::medianMs(
      kRuns, [] {}, [&] { nearest = pr2250::NearestEntry(*index, frequency->hertz); });
  std::printf(
      "find: full text search of %d entries over %zu bytes of records (no match: %d): "
      "%.2f ms (goal <= 10 ms)\n",
      index->count(), bytes, found, textMs);
  std::printf("find: nearest frequency among %d entries (position %d): %.4f ms\n", index->count(),
              nearest, frequencyMs);
  file->close();
  return 0;
}
