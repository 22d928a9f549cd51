// SPDX-License-Identifier: GPL-3.0-or-later
// The checks, file by file. Each kind of problem prints at most kShownPerKind lines and
// then how many more there are, so a badly damaged file still gives a short report.
#include "dbtool/check.h"

#include <cerrno>
#include <map>
#include <memory>
#include <set>

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/keyed_collection.h"
#include "database/little_endian.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "dbtool/data_set.h"
#include "platform/system/io_failure.h"

namespace pr2250::dbtool {
namespace {

constexpr int kShownPerKind = 10;
// The last 10 Hz step below 30 MHz.
constexpr int32_t kHighestFrequency = 29'999'990;
constexpr const char* kPresetsFileName = "Plessey.SYS";
// The "short" message in checkPresets spells this number out, so the two change together.
constexpr int64_t kPresetsBytes = 18;

// A frequency in a message.
std::string hertzText(int32_t hertz) { return std::to_string(hertz) + " Hz"; }

// Lists at most eight numbers: nine of them give the first eight and then ", ...".
std::string numberList(const std::vector<int32_t>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size() && i < 8; ++i) {
    out += (i ? ", " : "") + std::to_string(numbers[i]);
  }
  if (numbers.size() > 8) out += ", ...";
  return out;
}

// Gathers the findings into a CheckReport it does not own. The report is complete only once the
// Reporter is destroyed, since the destructor adds the lines that count what was held back.
class Reporter {
 public:
  Reporter(CheckReport* report, platform::TextCharset charset)
      : report_(report), charset_(charset) {}
  ~Reporter() {
    // The map is sorted by file and then kind, so these lines follow all the problems in that
    // order, not in the order found.
    for (const auto& [kind, extra] : hidden_) {
      report_->lines.push_back(kind.first + ": " + std::to_string(extra) + " more like the above");
    }
  }

  // One problem of `kind` in `file`.
  void problem(const std::string& file, const std::string& kind, const std::string& text) {
    // Raised before the limit is tested, so a problem that prints no line still counts towards the
    // status.
    raise(CheckStatus::kProblems);
    // Counted for each pair of file and kind: 12 problems of one kind in one file give 10 lines
    // and a closing "2 more". A kind used for two files has its own limit in each.
    if (++shown_[{file, kind}] > kShownPerKind) {
      ++hidden_[{file, kind}];
      return;
    }
    report_->lines.push_back(file + ": " + text);
  }
  // A name from a file as the terminal may show it.
  std::string shown(std::string_view cp437) const { return platform::visibleText(cp437, charset_); }

  // What is worth saying of a sound data set, said when there is no problem.
  void note(const std::string& text) { report_->notes.push_back(text); }
  // What the console mends by itself, said whatever else is wrong.
  void mended(const std::string& file, const std::string& text) {
    report_->mended.push_back(file + ": " + text);
  }

  // Outranks a plain problem in the status and has no line limit.
  void unreadable(const std::string& file, const std::string& text) {
    raise(CheckStatus::kUnreadable);
    report_->lines.push_back(file + ": " + text);
  }

 private:
  void raise(CheckStatus s) {
    // The status only climbs, so a later problem cannot hide an earlier unreadable file. This
    // relies on the enumerators of CheckStatus standing in order of severity.
    if (static_cast<int>(s) > static_cast<int>(report_->status)) report_->status = s;
  }
  CheckReport* report_;
  platform::TextCharset charset_;
  std::map<std::pair<std::string, std::string>, int> shown_;
  std::map<std::pair<std::string, std::string>, int> hidden_;
};

// What is wrong with an object-stream file's header, from its raw bytes; empty when the
// header looks right.
std::string headerFault(platform::DataDir& dir, const std::string& name, uint16_t typeId,
                        uint16_t minItemSize, uint16_t maxItemSize) {
  std::unique_ptr<platform::File> file;
  int64_t size = 0;
  // An empty result also means that the header could not be looked at; streamFault then falls back
  // on the stream status.
  if (!dir.openReadOnly(name, &file).ok() || !file->size(&size).ok()) return {};
  uint8_t h[10] = {};
  size_t got = 0;
  if (!file->readAt(0, h, &got).ok()) return {};
  // The tests run in the order of the bytes, so a file cut short after its type id is still judged
  // by that id first.
  if (got < 2) return "shorter than its type id";
  const uint16_t type = GetU16(h);
  if (type == 0) return "its first word is 0: it holds no collection";
  if (type != typeId) {
    return "type id " + std::to_string(type) + ", not " + std::to_string(typeId);
  }
  if (got < 10) return "the header is cut short (" + std::to_string(size) + " bytes)";
  const uint16_t itemSize = GetU16(h + 2);
  // Read as signed, so a damaged count with its top bit set comes out negative and fails the range
  // test below.
  const int16_t count = GetI16(h + 4), limit = GetI16(h + 6);
  if (itemSize < minItemSize || itemSize > maxItemSize) {
    return "item size " + std::to_string(itemSize) + " (" + std::to_string(minItemSize) +
           (minItemSize == maxItemSize ? "" : " or more") + " expected)";
  }
  if (count < 0 || count > kMaxCollectionSize) {
    return "count " + std::to_string(count) + " outside 0..16380";
  }
  if (limit < count) {
    return "limit " + std::to_string(limit) + " below count " + std::to_string(count);
  }
  // With 3 items of 30 bytes this gives 11 + 90 = 101, so a file of 100 bytes is reported. Only a
  // shorter file is a fault; extra bytes at the end are accepted.
  const int64_t expected = 11 + static_cast<int64_t>(count) * itemSize;
  if (size < expected) {
    return std::to_string(size) + " bytes, shorter than the " + std::to_string(expected) +
           " its header gives";
  }
  return {};
}

// Prefers the cause found in the raw header and names the stream's status number only when the
// header looks right, as when the damage lies further on.
std::string streamFault(platform::DataDir& dir, const std::string& name, uint16_t typeId,
                        uint16_t minItemSize, uint16_t maxItemSize, int status) {
  const std::string fault = headerFault(dir, name, typeId, minItemSize, maxItemSize);
  return "malformed: " + (fault.empty() ? "stream status " + std::to_string(status) : fault);
}

constexpr const char* kDoesNotStart = "the console does not start on it";

// Why a file that is there could not be read.
std::string readFailureText(platform::IoStatus s) {
  if (s.code == platform::kNotRegularFile) return IoStatusText(s);
  return "cannot be opened for reading: " + IoStatusText(s);
}
constexpr const char* kScanMarksLost = "the console rebuilds the index and scan marks are lost";

// The console opens every data file for reading and writing; one it may only read stops
// it or, for the index, costs the scan marks. Reported where reading it succeeded.
void checkWritable(platform::DataDir& dir, const std::string& name, const char* consequence,
                   Reporter& r) {
  std::unique_ptr<platform::File> file;
  const platform::IoStatus s = dir.openExisting(name, &file);
  // Only refusals of write access count here. Other failures, such as a missing file, pass in
  // silence because the callers report those themselves.
  if (s.code == EACCES || s.code == EPERM || s.code == EROFS) {
    r.problem(name, "writable",
              "cannot be opened for writing (" + IoStatusText(s) + "); " + consequence);
  }
}

void checkPresets(platform::DataDir& dir, Reporter& r) {
  int64_t size = 0;
  std::unique_ptr<platform::File> file;
  // The three tests are exclusive, so the file gets at most one of these messages. What is not a
  // regular file is caught first, before its size is asked for.
  if (dir.openReadOnly(kPresetsFileName, &file).code == platform::kNotRegularFile) {
    r.problem(kPresetsFileName, "regular", "not a regular file; the console does not start on it");
  } else if (!dir.fileSize(kPresetsFileName, &size).ok()) {
    r.problem(kPresetsFileName, "missing", "missing; the console does not start without it");
  } else if (size < kPresetsBytes) {
    r.problem(kPresetsFileName, "short",
              std::to_string(size) + " bytes, fewer than 18; the console does not start");
  }
  checkWritable(dir, kPresetsFileName, kDoesNotStart, r);
}

// Each early return leaves out checks that need a readable collection. A missing or unopenable
// catalogue counts as unreadable, a damaged one as a problem.
void checkCatalogue(platform::DataDir& dir, Reporter& r) {
  const char* name = kModeCatalogueFileName;
  if (!dir.exists(name)) {
    r.unreadable(name, "missing; the console does not start without it");
    return;
  }
  ObjectStream stream(dir, name, ObjectStream::Mode::kReadOnly);
  const std::unique_ptr<StringKeyCollection> catalogue = ReadObjectOf<StringKeyCollection>(stream);
  if (stream.streamStatus() == kStreamOpenFailed) {
    r.unreadable(name, readFailureText({stream.ioError()}));
    return;
  }
  checkWritable(dir, name, kDoesNotStart, r);
  // Items shorter than ModeItem::kSize would make the decoding below read past their end. Longer
  // ones are accepted, hence the upper limit of 0xFFFF.
  if (catalogue == nullptr || catalogue->itemSize() < ModeItem::kSize) {
    r.problem(name, "header",
              streamFault(dir, name, kStringKeyCollectionTypeId, ModeItem::kSize, 0xFFFF,
                          stream.streamStatus()));
    return;
  }
  std::string previous;
  for (int i = 0; i < catalogue->count(); ++i) {
    const std::string mode = ModeItem::decodeFrom(catalogue->itemAt(i)).name();
    // The order must be strictly ascending, so an equal neighbour is reported as well. Each mode
    // is compared with the one just before it, even if that one was itself out of order: A, D, B,
    // C reports only B.
    if (i > 0 && StringKeyCollection::compareKeys(previous, mode) >= 0) {
      r.problem(name, "order",
                "\"" + r.shown(mode) + "\" is out of order or listed twice; look-ups miss it");
    }
    previous = mode;
  }
  if (!catalogue->find(kUnknownMode).found) {
    r.problem(name, "unknown", "the mode \"UNKNOWN\" is missing");
  }
  if (catalogue->count() < static_cast<int>(kMinModes)) {
    r.problem(name, "few", std::to_string(catalogue->count()) + " modes, fewer than seven");
  }
}

// `catalogue` is null when TRANSMIS.MOD could not be read: the modes go unchecked then.
void checkRecord(const FrequencyRecord& record, int32_t n, const StringKeyCollection* catalogue,
                 Reporter& r) {
  const char* name = kRecordFileName;
  const std::string where = "record " + std::to_string(n) + ": ";
  const int32_t f = record.frequency();
  // Range comes before step, so a frequency of -5 is reported once, as out of range. 14,070,005 is
  // in range but leaves 5 when divided by 10, so it is off the step.
  if (f < 0 || f > kHighestFrequency) {
    r.problem(name, "range",
              where + "frequency " + std::to_string(f) + " Hz outside 0..29,999,990 Hz");
  } else if (f % 10 != 0) {
    r.problem(name, "step", where + "frequency " + std::to_string(f) + " Hz not on a 10 Hz step");
  }
  // The first byte of ModeName holds the length. The name is looked up only when that length is
  // within its limit.
  if (record.ModeName[0] > kModeNameLength) {
    r.problem(name, "mode length",
              where + "mode length " + std::to_string(record.ModeName[0]) + " over 20");
  } else if (catalogue != nullptr && !FindMode(catalogue, record.modeName()).found) {
    r.problem(name, "mode",
              where + "mode \"" + r.shown(record.modeName()) + "\" is not in the catalogue");
  }
  if (record.CommentLength > kCommentCapacity) {
    r.problem(name, "comment",
              where + "comment length " + std::to_string(record.CommentLength) + " over 80");
  }
}

// Checks every record, and the frequencies held twice or beyond the index's reach.
void checkRecords(FrequencyRecordFile& file, platform::DataDir& dir,
                  const StringKeyCollection* catalogue, Reporter& r) {
  const char* name = kRecordFileName;
  const int32_t count = file.recordCount();
  // Maps each frequency to the numbers of the records that hold it, in the order they are visited;
  // the first is the one that can be reached.
  std::map<int32_t, std::vector<int32_t>> holders;
  file.forEachRecord(count, [&](int32_t n, const FrequencyRecord& record) {
    checkRecord(record, n, catalogue, r);
    // Records count from 0, so the last one the index can reach is kMaxRecords - 1. Those beyond
    // it are still checked one by one but take no part in the duplicate and distinct counts.
    if (n < kMaxRecords) holders[record.frequency()].push_back(n);
  });
  int64_t bytes = 0;
  if (dir.fileSize(name, &bytes).ok() && bytes % FrequencyRecord::kSize != 0) {
    r.problem(name, "partial",
              std::to_string(bytes % FrequencyRecord::kSize) +
                  " bytes of a partial record at the end are ignored");
  }
  if (count > kMaxRecords) {
    r.problem(name, "records",
              std::to_string(count) + " records; records from 32768 on cannot be indexed");
  }
  for (const auto& [f, numbers] : holders) {
    if (numbers.size() < 2) continue;
    r.problem(name, "duplicate",
              hertzText(f) + " is held by records " + numberList(numbers) + "; only record " +
                  std::to_string(numbers.front()) + " can be reached");
  }
  // A second pass, made only when there are too many frequencies, finds which records fall
  // outside. The map is sorted by frequency and so cannot tell which came first in the file.
  if (holders.size() > static_cast<size_t>(kMaxCollectionSize)) {
    std::vector<int32_t> left;
    size_t seen = 0;
    std::set<int32_t> distinct;
    file.forEachRecord(std::min(count, kMaxRecords), [&](int32_t n, const FrequencyRecord& rec) {
      // A repeated frequency fails the insert and is not counted. With two frequencies too many,
      // the two records that first bring in the surplus ones are listed.
      if (distinct.insert(rec.frequency()).second && ++seen > kMaxCollectionSize) left.push_back(n);
    });
    r.problem(name, "distinct",
              std::to_string(holders.size()) +
                  " distinct frequencies, beyond the index's 16,380; records " + numberList(left) +
                  " cannot be listed");
  }
}

// Compares the index with the open record file, so it runs only once that file could be opened.
// Faults here are problems, not unreadable files, because the console can rebuild the index from
// the records.
void checkIndex(platform::DataDir& dir, FrequencyRecordFile& file, Reporter& r) {
  const char* name = kIndexFileName;
  if (!dir.exists(name)) {
    // As after a crash or a failed import: sound, and nothing but the scan marks is lost.
    r.note(std::string(name) +
           ": none; the console builds the index from the records at its next start");
    return;
  }
  checkWritable(dir, name, kScanMarksLost, r);
  ObjectStream stream(dir, name, ObjectStream::Mode::kReadOnly);
  const std::unique_ptr<LongKeyCollection> index = ReadObjectOf<LongKeyCollection>(stream);
  if (stream.streamStatus() == kStreamOpenFailed) {
    r.problem(name, "open", readFailureText({stream.ioError()}) + "; " + kScanMarksLost);
    return;
  }
  // Unlike the catalogue's, the item size must match exactly.
  if (index == nullptr || index->itemSize() != IndexEntry::kSize) {
    r.problem(name, "header",
              streamFault(dir, name, kLongKeyCollectionTypeId, IndexEntry::kSize, IndexEntry::kSize,
                          stream.streamStatus()) +
                  "; the console rebuilds the index and scan marks are lost");
    return;
  }
  const IndexReview review = ReviewIndex(*index, file);
  // The findings below are read only from a well-formed index; otherwise this one line stands for
  // the whole file.
  if (!review.wellFormed) {
    r.problem(name, "order",
              "entries not in strictly ascending frequency order, or duplicates allowed; the "
              "console rebuilds the index and scan marks are lost");
    return;
  }
  // What the console mends at its next start is a problem only beside what it cannot,
  // which the rebuild then mends with the rest.
  const bool rebuilt = review.mustRebuild();
  // Sends the same finding to one of two places: a problem, which raises the status, when the
  // index must be rebuilt anyway, or a mended line, which leaves the status alone, when it need
  // not be.
  const auto mended = [&](const std::string& kind, const std::string& text) {
    if (rebuilt) {
      r.problem(name, kind, text);
    } else {
      r.mended(name, text);
    }
  };
  for (const IndexFinding& f : review.findings) {
    const std::string entry = "entry " + hertzText(f.entry.Frequency) + ": ";
    const std::string record = std::to_string(f.entry.RecordNumber);
    switch (f.kind) {
      case IndexFinding::Kind::kPastEnd:
        r.problem(name, "past end",
                  entry + "points at record " + record + ", past the end (" +
                      std::to_string(std::min(file.recordCount(), kMaxRecords)) + " records)");
        // The count given is what the index can reach, so it stops at kMaxRecords even when the
        // file holds more records.
        break;
      case IndexFinding::Kind::kOtherFrequency:
        r.problem(name, "frequency",
                  entry + "points at record " + record + ", which holds " +
                      hertzText(f.record.Frequency));
        break;
      case IndexFinding::Kind::kOtherMode:
        mended("mode", entry + "mode \"" + r.shown(f.entry.modeName()) + "\", record " + record +
                           " says \"" + r.shown(f.record.modeName()) + "\"" +
                           (rebuilt ? "" : "; the console takes the record's mode"));
        break;
    }
  }
  std::vector<int32_t> missing;
  for (const IndexEntry& e : review.missing) missing.push_back(e.RecordNumber);
  if (!missing.empty()) {
    // One line covers all the missing records: it gives their full number but lists only the first
    // eight.
    mended("missing", std::to_string(missing.size()) + " records not in the index (records " +
                          numberList(missing) + "); the console adds them at start-up");
  }
}

}  // namespace

CheckReport CheckDataDirectory(platform::DataDir& dir, platform::TextCharset charset) {
  // The inner block ends the Reporter's life before the report is returned, so that its destructor
  // can still add the closing counts. Without the block they could be written after the return
  // value was made.
  CheckReport report;
  {
    Reporter r(&report, charset);
    checkPresets(dir, r);
    checkCatalogue(dir, r);
    // Read a second time, apart from the check above, to get the modes for the records. When this
    // gives null, checkRecord skips the look-up and still makes its other tests.
    const std::unique_ptr<StringKeyCollection> catalogue = ReadModeCatalogue(dir);
    std::unique_ptr<FrequencyRecordFile> file;
    if (!dir.exists(kRecordFileName)) {
      r.unreadable(kRecordFileName, "missing; the console does not start without it");
    } else if (platform::IoStatus s = FrequencyRecordFile::openReadOnly(dir, &file); !s.ok()) {
      r.unreadable(kRecordFileName, readFailureText(s));
    } else {
      checkWritable(dir, kRecordFileName, kDoesNotStart, r);
      checkRecords(*file, dir, catalogue.get(), r);
      checkIndex(dir, *file, r);
    }
  }
  return report;
}

}  // namespace pr2250::dbtool
