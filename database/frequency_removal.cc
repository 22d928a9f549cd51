// SPDX-License-Identifier: GPL-3.0-or-later
// Filtering the records and renumbering the index.
#include "database/frequency_removal.h"

#include <algorithm>

#include "database/database_replacement.h"
#include "database/frequency_index.h"
#include "platform/system/io_failure.h"

namespace pr2250 {
namespace {

// Deletes frequencies by building a filtered copy first and swapping it in afterwards.
// WithoutFrequencies works in memory alone and returns new records with a new index.
// DeleteFrequencyFromOpenDatabase reads and decodes the whole record file, runs it through
// WithoutFrequencies, has the files replaced on the disk and only then exchanges the file and
// index held in the OpenDatabase. Its early returns all come before that exchange.
bool among(std::span<const int32_t> frequencies, int32_t hertz) {
  return std::find(frequencies.begin(), frequencies.end(), hertz) != frequencies.end();
}

}  // namespace

FrequencyRemoval WithoutFrequencies(std::span<const FrequencyRecord> records,
                                    const LongKeyCollection& index,
                                    std::span<const int32_t> frequencies) {
  FrequencyRemoval result;
  // newNumber[n]: record n's number once the removed ones before it are gone.
  std::vector<int32_t> newNumber(records.size());
  // A record's new number is the count of records kept so far, noted before the test so that
  // removed records get an entry too. Removing records 0 and 2 of five gives newNumber {0, 0, 1,
  // 1, 2}.
  for (size_t n = 0; n < records.size(); ++n) {
    newNumber[n] = static_cast<int32_t>(result.records.size());
    if (among(frequencies, records[n].frequency())) {
      ++result.removedRecords;
    } else {
      result.records.push_back(records[n]);
    }
  }
  result.index = NewFrequencyIndex();
  result.index->setCapacity(std::max(index.count(), kIndexInitialLimit));
  for (int i = 0; i < index.count(); ++i) {
    // A copy, so the caller's index keeps its own numbers. Appending in source order keeps a
    // sorted index sorted without any search.
    IndexEntry entry = *index.itemAt(i);
    if (among(frequencies, entry.Frequency)) {
      ++result.removedEntries;
      continue;
    }
    const auto n = static_cast<size_t>(static_cast<uint16_t>(entry.RecordNumber));
    if (entry.RecordNumber >= 0 && n < newNumber.size()) {
      entry.RecordNumber = static_cast<int16_t>(newNumber[n]);
    }
    (void)result.index->insertAt(result.index->count(), entry);
  }
  return result;
}

int RecordsOfFrequency(std::span<const FrequencyRecord> records, int32_t frequency) {
  return static_cast<int>(
      std::count_if(records.begin(), records.end(),
                    [&](const FrequencyRecord& r) { return r.frequency() == frequency; }));
}

std::string DeleteFrequencyFromOpenDatabase(OpenDatabase& db, platform::DataDir& dir,
                                            int32_t frequency) {
  if (db.RecordFile == nullptr || db.FrequencyIndex == nullptr) return "no database is open";
  std::vector<uint8_t> bytes;
  if (const platform::IoStatus s = db.RecordFile->tryReadAll(&bytes); !s.ok()) {
    return platform::describeIoFailure({kRecordFileName, s.code}) + "; nothing changed";
  }
  std::vector<FrequencyRecord> records;
  records.reserve(bytes.size() / FrequencyRecord::kSize);
  // A tail shorter than one record is not decoded: 250 bytes would give two records and leave 8
  // bytes over.
  for (size_t at = 0; at + FrequencyRecord::kSize <= bytes.size(); at += FrequencyRecord::kSize) {
    records.push_back(FrequencyRecord::decode(std::span<const uint8_t, FrequencyRecord::kSize>(
        bytes.data() + at, FrequencyRecord::kSize)));
  }
  const int32_t frequencies[] = {frequency};
  FrequencyRemoval removal = WithoutFrequencies(records, *db.FrequencyIndex, frequencies);
  const DatabaseReplacement written = ReplaceDatabaseFiles(dir, removal.records, *removal.index);
  if (written.stage == DatabaseReplacement::Stage::kUnchanged) {
    return DescribeDatabaseReplacement(written);
  }
  // The new records are in place; the index lives in memory until the exit writes it.
  db.RecordFile->close();
  db.RecordFile.reset();
  // The new records are already on the disk, so a failure here cannot be returned as a message
  // that nothing changed.
  if (const platform::IoStatus s = FrequencyRecordFile::open(dir, &db.RecordFile); !s.ok()) {
    platform::RaiseIoFailure({kRecordFileName, s.code});
  }
  // Its record numbers fit the new file only, so the two are exchanged together.
  db.FrequencyIndex = std::move(removal.index);
  (void)dir.remove(kIndexFileName);
  return "";
}

}  // namespace pr2250
