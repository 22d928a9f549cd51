// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the database tool's figures: the time to import 16,000 rows of our CSV into an
// empty database, and the time to export a full database (32,767 records, 16,380 index
// entries) in each format, in a temporary folder on the real file system.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/big_database.h"
#include "bench/timing.h"
#include "database/frequency_record_file.h"
#include "dbtool/commands.h"
#include "platform/system/data_dir.h"
#include "platform/system/temp_dir.h"

namespace {

using pr2250::bench::medianMs;

constexpr int kRuns = 5;
constexpr int kImportRows = 16000;

// Row n takes mode n modulo the number of modes, so the rows cycle through them all. The comment
// field is quoted because it holds a line break: each row spans two physical lines, and only its
// end is CR LF.
std::string importRows() {
  const auto& modes = pr2250::bench::BigDatabaseModes();
  std::string csv = "frequency_hz,mode,comment,receiver_mode,filter,agc,bfo,class,scan,record\r\n";
  for (int n = 0; n < kImportRows; ++n) {
    // The comparison prints as 1 or 0, so rows 0, 3, 6 have scan 1 and row 4 has 0; the record
    // column stays empty.
    csv += std::to_string(pr2250::bench::BigDatabaseFrequency(n)) + ',' +
           modes[static_cast<size_t>(n) % modes.size()] + ",\"Station " + std::to_string(n) +
           "\nheard 23:15 UTC\",USB,8.0,medium,128,0," + std::to_string(n % 3 == 0) + ",\r\n";
  }
  return csv;
}

// Calls the tool in this process with empty input and output held in memory, so no terminal or
// pipe is timed, though the copy into `out` is. Error text reaches stderr only when the status is
// not 0.
int run(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::istringstream in;
  std::ostringstream o, e;
  const int status = pr2250::dbtool::RunDbTool(args, platform::TextCharset::kUtf8, in, o, e);
  if (out) *out = o.str();
  if (status != 0) std::fprintf(stderr, "%s", e.str().c_str());
  return status;
}

}  // namespace

int main() {
  platform::TempDir temp;
  platform::RealDataDir dir(temp.path());
  const std::string csv = importRows();
  temp.write("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));

  int status = 0;
  const double importMs = medianMs(
      kRuns,
      [&] {
        // Each run has to start without the rows and index left by the one before; this reset is
        // the untimed step.
        std::filesystem::remove(temp.file(pr2250::kIndexFileName));
        pr2250::bench::WriteBigDatabase(dir, 0);  // an empty database and the catalogue
      },
      [&] {
        // OR-ing keeps a failure from an earlier run, and the total becomes the exit status.
        status |= run({"-C", temp.path(), "import", temp.file("rows.csv")});
      });
  std::printf("import of %d rows (%zu bytes of CSV) into an empty database: %.1f ms%s\n",
              kImportRows, csv.size(), importMs, status ? " (FAILED)" : "");

  // Written once for the exports, the list and the check, which run with no reset between them.
  pr2250::bench::WriteBigDatabase(dir);
  for (const char* format : {"csv", "gqrx", "chirp", "sdrpp"}) {
    std::string out;
    const double exportMs = medianMs(
        kRuns, [] {},
        [&] {
          status |= run({"-C", temp.path(), "export", "--format", format}, &out);
        });
    std::printf(
        "export of a full database (32767 records, 16380 entries) as %s: %.1f ms, %zu "
        "bytes\n",
        format, exportMs, out.size());
  }
  std::string listed;
  const double listMs = medianMs(
      kRuns, [] {},
      [&] {
        status |= run({"-C", temp.path(), "list"}, &listed);
      });
  std::printf("list of a full database: %.1f ms\n", listMs);
  // The check's status is dropped, so its result does not alter the benchmark's exit status.
  const double checkMs = medianMs(
      kRuns, [] {},
      [&] {
        (void)run({"-C", temp.path(), "check"});
      });
  std::printf("check of a full database: %.1f ms\n", checkMs);
  return status;
}
