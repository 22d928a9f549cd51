// SPDX-License-Identifier: GPL-3.0-or-later
// Running the commands of pr2250rc-db.
#include "dbtool/commands.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "database/database_replacement.h"
#include "database/frequency_index.h"
#include "database/frequency_removal.h"
#include "database/mode_catalogue.h"
#include "database/record_search.h"
#include "dbtool/check.h"
#include "dbtool/data_set.h"
#include "dbtool/export.h"
#include "dbtool/heard_report.h"
#include "dbtool/import.h"
#include "dbtool/options.h"
#include "dbtool/source_rows.h"
#include "dbtool/text.h"
#include "heard/heard_db.h"
#include "heard/heard_recordings.h"
#include "link/command_frame.h"
#include "panel/format_frequency.h"
#include "platform/system/command_line.h"
#include "platform/system/data_dir.h"
#include "platform/system/data_folder_lock.h"
#include "platform/system/translation.h"
#include "platform/system/whole_file.h"
#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

constexpr const char* kProgram = "pr2250rc-db";

// Pads text from visibleText() to `columns` terminal columns.
std::string padded(std::string text, int columns) {
  // Measured in terminal columns and not in bytes, since one UTF-8 character may take several
  // bytes. Text that is already wide enough is left as it is.
  const int shown = platform::visibleColumns(text);
  if (shown < columns) text.append(static_cast<size_t>(columns - shown), ' ');
  return text;
}

// A data file's message, with the folder in front unless it is the current one.
std::string inFolder(const Options& o, const std::string& message) {
  return o.directory == "." ? message : o.directory + "/" + message;
}

// The data set of `dir` for a command; null, with the reason told on `err`, when it
// cannot be read.
std::unique_ptr<DataSet> readDataSet(platform::DataDir& dir, DataSet::Access access,
                                     DataSet::Catalogue catalogue, const Options& o,
                                     std::ostream& err) {
  std::string error;
  std::unique_ptr<DataSet> set = DataSet::read(dir, access, catalogue, &error);
  if (!set) err << kProgram << ": " << inFolder(o, error) << '\n';
  return set;
}

// Says on `err` that the index in use was rebuilt, and why. For a set that is to be changed,
// an index that a read error kept from being read refuses the change (false): written over,
// its scan marks would be gone for good.
bool sayRebuiltIndex(const DataSet& set, const Options& o, bool changing, std::ostream& err) {
  if (changing && set.indexReadFailed()) {
    err << kProgram << ": "
        << inFolder(o, std::string(kIndexFileName) + ": " + set.rebuildReason() +
                           "; nothing changed (remove it to have the index rebuilt from " +
                           kRecordFileName + ")")
        << '\n';
    return false;
  }
  if (const std::string text = RebuiltIndexText(set); !text.empty()) {
    err << kProgram << ": " << inFolder(o, text) << '\n';
  }
  return true;
}

// A UTF-8 argument as the CP437 bytes the records hold.
std::string cp437Argument(const std::string& utf8) {
  std::u32string text;
  return platform::decodeUtf8(utf8, &text) ? ToCp437(text, false).bytes : std::string();
}

int list(DataSet& set, const Options& o, std::ostream& out, std::ostream& err) {
  std::string wanted = cp437Argument(o.mode);
  for (char& c : wanted) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // --find: a number of kilohertz lists the one nearest entry, a text every entry whose
  // mode or comment holds it, as the console's find does.
  const std::optional<FindQuery> find =
      o.find.empty() ? std::nullopt : ParseFindQuery(cp437Argument(o.find));
  const int nearest = find && find->isFrequency ? NearestEntry(set.index(), find->hertz) : -1;
  std::string line;
  int shown = 0;
  for (int i = 0; i < set.index().count(); ++i) {
    const IndexEntry e = set.entryAt(i);
    if (!o.mode.empty() && e.modeName() != wanted) continue;
    if (o.scanOnly && e.ScanMark == 0) continue;
    if (find && find->isFrequency && i != nearest) continue;
    std::string comment;
    if (e.RecordNumber >= 0 && static_cast<size_t>(e.RecordNumber) < set.records().size()) {
      const FrequencyRecord& r = set.records()[static_cast<size_t>(e.RecordNumber)];
      comment.assign(reinterpret_cast<const char*>(r.CommentText.data()),
                     std::min<size_t>(r.CommentLength, kCommentCapacity));
    }
    if (find && !find->isFrequency && !TextHolds(e.modeName(), find->folded) &&
        !TextHolds(comment, find->folded)) {
      continue;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%5d", e.RecordNumber);
    line = FormatFrequency(e.Frequency) + "  " +
           padded(platform::visibleText(e.modeName(), o.charset), kModeNameLength) + "  " + number +
           "  " + (e.ScanMark ? "scan" : "    ") + "  " +
           platform::visibleText(FirstLine(comment), o.charset);
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
    ++shown;
  }
  if (find && shown == 0) {
    // Said, so that a script can tell a miss from a find.
    const std::string query = TerminalSafe(o.find, o.charset);
    err << kProgram << ": "
        << (find->isFrequency ? "no entry near " + query + " kHz"
                              : "no entry holds \"" + query + "\"")
        << '\n';
    return kExitProblems;
  }
  return kExitOk;
}

int check(platform::DataDir& dir, const Options& o, std::ostream& out) {
  const CheckReport report = CheckDataDirectory(dir, o.charset);
  for (const std::string& line : report.lines) out << line << '\n';
  for (const std::string& line : report.mended) out << line << '\n';
  if (report.status == CheckStatus::kClean) {
    for (const std::string& line : report.notes) out << line << '\n';
    out << platform::translated("no problems found\n");
  }
  return static_cast<int>(report.status);
}

// Why the export could not write `path`, as one line without the program's name.
std::string exportFailure(const std::string& path, platform::IoStatus status) {
  if (status.code == EEXIST) return path + " exists; --force writes over it";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (status.code == ENOENT && !folder.empty() && !std::filesystem::is_directory(folder, error)) {
    return "cannot write " + path + ": there is no folder " + folder.string();
  }
  return "cannot write " + path + ": " + std::strerror(status.code);
}

int exportList(DataSet& set, const Options& o, std::ostream& out, std::ostream& err) {
  const Format format = o.format.value_or(Format::kCsv);
  if (format == Format::kEibi) {
    err << kProgram << ": EiBi schedules are only imported\n";
    return kExitTrouble;
  }
  const std::string text = ExportList(set, format);
  if (o.output.empty()) {
    out << text;
    return out ? kExitOk : kExitTrouble;
  }
  const platform::IoStatus written = platform::writeWholeFile(
      o.output, text, o.force ? platform::ExistingFile::kReplace : platform::ExistingFile::kRefuse);
  if (!written.ok()) {
    err << kProgram << ": " << exportFailure(o.output, written) << '\n';
    return kExitTrouble;
  }
  return kExitOk;
}

// The most an import reads: many times a full database in any format, and little beside
// the memory the tool keeps for itself.
constexpr size_t kMaxInputBytes = 16 * 1024 * 1024;
constexpr const char* kMaxInputText = "16 MiB";
constexpr size_t kInputChunk = 64 * 1024;
// The most rows an import takes: four times what the index holds, so that an EiBi
// schedule's many rows per frequency pass, and few enough that the parsed rows leave the
// index and the records the memory they grow into.
constexpr size_t kMaxInputRows = 65536;
constexpr const char* kMaxInputRowsText = "65,536";

// Why an input was not read, in a few words; empty when it was.
using InputFault = std::string;

InputFault tooLarge() {
  return std::string("larger than ") + kMaxInputText + ", the most an import reads";
}

InputFault readStream(std::istream& in, std::string* bytes) {
  char chunk[kInputChunk];
  errno = 0;
  try {
    while (bytes->size() <= kMaxInputBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
      bytes->append(chunk, static_cast<size_t>(in.gcount()));
    }
  } catch (const std::ios_base::failure&) {
    return std::strerror(EIO);
  }
  if (bytes->size() > kMaxInputBytes) return tooLarge();
  return in.bad() ? std::strerror(errno != 0 ? errno : EIO) : InputFault();
}

// A named input is a regular file; anything else (a folder, a device, a FIFO that may
// never be written) is refused before a byte is read, and nothing waits on it.
InputFault readFile(const std::string& path, std::string* bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  InputFault fault;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fault = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    fault = "not a regular file";
  } else {
    if (static_cast<uint64_t>(st.st_size) <= kMaxInputBytes)
      bytes->reserve(static_cast<size_t>(st.st_size));
    char chunk[kInputChunk];
    // Files under /proc tell no size: the limit holds on what is read.
    while (fault.empty() && bytes->size() <= kMaxInputBytes) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fault = std::strerror(errno);
      if (n <= 0) break;
      bytes->append(chunk, static_cast<size_t>(n));
    }
    if (fault.empty() && bytes->size() > kMaxInputBytes) fault = tooLarge();
  }
  ::close(fd);
  return fault;
}

// Reads the list to import from the file named or, for "-", from `in`.
InputFault readInput(const std::string& path, std::istream& in, std::string* bytes) {
  return path == "-" ? readStream(in, bytes) : readFile(path, bytes);
}

// Every mode named on the command line must be in the catalogue.
bool modesKnown(const StringKeyCollection& catalogue, const Options& o, std::ostream& err) {
  std::vector<std::string> named;
  if (!o.import.defaultMode.empty()) named.push_back(o.import.defaultMode);
  for (const auto& [from, to] : o.import.map) named.push_back(to);
  for (const std::string& name : named) {
    std::u32string text;
    if (!platform::decodeUtf8(name, &text) ||
        CatalogueMode(&catalogue, text, ImportOptions{}).empty()) {
      err << kProgram << ": the mode \"" << name << "\" is not in the catalogue\n";
      return false;
    }
  }
  return true;
}

// Creates an empty LISTFREQ.HRD in a folder that has none, so a list can start a database.
bool ensureRecordFile(platform::DataDir& dir, const Options& o, std::ostream& err) {
  if (dir.exists(kRecordFileName)) return true;
  std::unique_ptr<platform::File> file;
  platform::IoStatus s = dir.create(kRecordFileName, &file);
  // An error on closing counts as a failure to create, since a write can still fail at that point.
  if (s.ok()) s = file->close();
  if (!s.ok()) {
    err << kProgram << ": " << inFolder(o, kRecordFileName)
        << ": cannot be created: " << IoStatusText(s) << '\n';
  }
  return s.ok();
}

int import(platform::DataDir& dir, const Options& o, std::istream& in, std::ostream& out,
           std::ostream& err) {
  // The input is read first: one that is slow to come (a pipe) does not keep a console
  // from the folder meanwhile.
  std::string bytes;
  if (const InputFault fault = readInput(o.file, in, &bytes); !fault.empty()) {
    err << kProgram << ": cannot read " << o.file << ": " << fault << '\n';
    return kExitTrouble;
  }
  // No console may run on the folder while its files change under it, nor start then.
  platform::DataFolderLock lock;
  if (platform::IoStatus s = platform::DataFolderLock::acquire(o.directory, &lock); !s.ok()) {
    err << kProgram << ": " << platform::describeDataFolderLockFailure(o.directory, s) << '\n';
    return kExitTrouble;
  }
  const std::unique_ptr<StringKeyCollection> catalogue = LoadModeCatalogue(dir);
  if (catalogue == nullptr) {
    err << kProgram << ": " << kModeCatalogueFileName
        << ": missing or not a readable mode catalogue\n";
    return kExitTrouble;
  }
  if (!modesKnown(*catalogue, o, err)) return kExitTrouble;
  if (!o.import.dryRun && !ensureRecordFile(dir, o, err)) return kExitTrouble;
  // The database is read before the rows are parsed, so that the memory a large list
  // takes can never make its catalogue or index look unreadable.
  const std::unique_ptr<DataSet> set =
      readDataSet(dir, DataSet::Access::kReadWrite, DataSet::Catalogue::kRequired, o, err);
  if (!set) return kExitTrouble;
  if (!sayRebuiltIndex(*set, o, !o.import.dryRun, err)) return kExitTrouble;
  const Format format = o.format.value_or(GuessFormat(bytes));
  // Each row is checked as it is read, and only what it adds is kept.
  RowImport importing(*set, o.import);
  size_t rows = 0;
  std::string error;
  const bool read = ReadSourceRows(
      format, bytes,
      [&](SourceRow&& row) {
        if (++rows <= kMaxInputRows) importing.take(row);
      },
      &error);
  if (!read) {
    err << kProgram << ": " << o.file << ": " << TerminalSafe(error, o.charset) << " (read as "
        << FormatName(format) << ")\n";
    return kExitTrouble;
  }
  if (rows == 0) err << o.file << ": no rows\n";
  if (rows > kMaxInputRows) {
    err << kProgram << ": " << o.file << ": more than " << kMaxInputRowsText
        << " rows, the most an import takes\n";
    return kExitTrouble;
  }
  std::string().swap(bytes);
  ImportResult result;
  const bool ok = importing.finish(&result, &error);
  for (const std::string& line : result.report) {
    err << o.file << ": " << TerminalSafe(line, o.charset) << '\n';
  }
  if (!ok) {
    err << kProgram << ": " << inFolder(o, error) << '\n';
    if (!result.written) return kExitTrouble;
  }
  const bool blocked = result.refused > 0 && !o.import.skipBad;
  const bool wouldOnly = o.import.dryRun || blocked;
  if (blocked && !o.import.dryRun) {
    out << "nothing written: " << result.refused
        << (result.refused == 1 ? " row was" : " rows were")
        << " refused (--skip-bad writes the others)\n";
  }
  out << (wouldOnly ? "would add " : "added ") << result.added
      << (wouldOnly ? ", would replace " : ", replaced ") << result.replaced << ", unchanged "
      << result.unchanged << ", refused " << result.refused;
  if (result.rounded > 0) out << ", rounded " << result.rounded;
  out << '\n';
  if (!ok) return kExitIndexLost;
  return result.refused > 0 ? kExitProblems : kExitOk;
}

// The list's dotted hertz: "14.235.670" (two points or more, groups of three digits).
std::optional<int64_t> dottedHertz(const std::string& text) {
  int64_t hertz = 0;
  size_t digitsInGroup = 0;
  bool firstGroup = true;
  for (char c : text) {
    if (c == '.') {
      if (digitsInGroup == 0 || (!firstGroup && digitsInGroup != 3) || digitsInGroup > 3) {
        return std::nullopt;
      }
      firstGroup = false;
      digitsInGroup = 0;
    } else if (c >= '0' && c <= '9') {
      hertz = hertz * 10 + (c - '0');
      ++digitsInGroup;
      if (hertz > INT32_MAX) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (digitsInGroup != 3) return std::nullopt;
  return hertz;
}

struct FrequencyUnit {
  const char* suffix;  // as written after the number, matched in any case
  int scale;           // the unit in hertz is 10^scale
  const char* highest;
};
// MHz and kHz before Hz, which ends them both; kHz is the unit of a bare number.
constexpr FrequencyUnit kUnits[] = {
    {"MHz", 6, "29.99999 MHz"}, {"kHz", 3, "29999.99 kHz"}, {"Hz", 0, "29999990 Hz"}};

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && ::strncasecmp(text.data() + text.size() - suffix.size(),
                                                       suffix.data(), suffix.size()) == 0;
}

// A frequency as the command line gives it, or why it is refused.
struct FrequencyArgument {
  std::optional<int32_t> hertz;
  std::string refusal;
};

// The list's dotted hertz ("14.235.670"), or a number in kHz ("14235.67"), or one with
// its unit: "14235.67kHz", "14.23567MHz", "14235670Hz". Within 0..29,999,990 Hz.
FrequencyArgument parseFrequency(const std::string& text, platform::TextCharset charset) {
  const std::string shown = TerminalSafe(text, charset);
  const FrequencyArgument malformed{
      std::nullopt, "\"" + shown +
                        "\" is no frequency (kHz as 14235.67 or 14235.67kHz, MHz as 14.23567MHz, "
                        "Hz as 14235670Hz or as the list shows it, 14.235.670)"};
  if (std::count(text.begin(), text.end(), '.') >= 2) {
    const std::optional<int64_t> hertz = dottedHertz(text);
    if (!hertz) return malformed;
    if (*hertz > kMaxFrequencyHz) return {std::nullopt, shown + " is above 29.999.990"};
    return {static_cast<int32_t>(*hertz), {}};
  }
  FrequencyUnit unit = kUnits[1];
  std::string_view number = text;
  for (const FrequencyUnit& u : kUnits) {
    if (endsWithNoCase(number, u.suffix)) {
      unit = u;
      number.remove_suffix(std::string_view(u.suffix).size());
      break;
    }
  }
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  bool whole = false;
  const std::optional<int64_t> hertz =
      number.empty() || number.front() == '-' || number.front() == '+'
          ? std::nullopt
          : ParseScaled(number, unit.scale, &whole);
  if (!hertz || !whole) return malformed;
  if (*hertz > kMaxFrequencyHz) {
    return {std::nullopt, TerminalSafe(std::string(number), charset) + " " + unit.suffix +
                              " is above " + unit.highest};
  }
  return {static_cast<int32_t>(*hertz), {}};
}

// Strips the leading blanks that line up the list's column, for use within a sentence.
std::string dotted(int32_t hertz) {
  std::string text = FormatFrequency(hertz);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

int deleteFrequencies(platform::DataDir& dir, const Options& o, std::ostream& out,
                      std::ostream& err) {
  // No console may run on the folder while its files change under it, nor start then.
  platform::DataFolderLock lock;
  if (platform::IoStatus s = platform::DataFolderLock::acquire(o.directory, &lock); !s.ok()) {
    err << kProgram << ": " << platform::describeDataFolderLockFailure(o.directory, s) << '\n';
    return kExitTrouble;
  }
  std::vector<int32_t> frequencies;
  for (const std::string& text : o.frequencies) {
    const FrequencyArgument frequency = parseFrequency(text, o.charset);
    if (!frequency.hertz) {
      err << kProgram << ": " << frequency.refusal << '\n';
      return kExitTrouble;
    }
    frequencies.push_back(*frequency.hertz);
  }
  const std::unique_ptr<DataSet> set =
      readDataSet(dir, o.import.dryRun ? DataSet::Access::kReadOnly : DataSet::Access::kReadWrite,
                  DataSet::Catalogue::kOptional, o, err);
  if (!set) return kExitTrouble;
  if (!sayRebuiltIndex(*set, o, !o.import.dryRun, err)) return kExitTrouble;
  // All or nothing: a frequency the database does not hold is most likely a typing error.
  bool unknown = false;
  for (int32_t hertz : frequencies) {
    if (RecordsOfFrequency(set->records(), hertz) == 0) {
      err << kProgram << ": " << dotted(hertz) << " is not in the database\n";
      unknown = true;
    }
  }
  if (unknown) {
    out << platform::translated("nothing deleted\n");
    return kExitProblems;
  }
  std::sort(frequencies.begin(), frequencies.end());
  frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
  for (int32_t hertz : frequencies) {
    const int records = RecordsOfFrequency(set->records(), hertz);
    out << (o.import.dryRun ? "would delete " : "deleted ") << dotted(hertz) << " (" << records
        << (records == 1 ? " record" : " records") << ")\n";
  }
  if (o.import.dryRun) return kExitOk;
  const FrequencyRemoval removal = WithoutFrequencies(set->records(), set->index(), frequencies);
  const DatabaseReplacement written =
      ReplaceDatabaseFiles(set->dir(), removal.records, *removal.index);
  if (written.ok()) return kExitOk;
  err << kProgram << ": " << inFolder(o, DescribeDatabaseReplacement(written)) << '\n';
  return written.stage == DatabaseReplacement::Stage::kUnchanged ? kExitTrouble : kExitIndexLost;
}

int pruneHeard(platform::RealDataDir& folder, const Options& o, std::ostream& out,
               std::ostream& err) {
  // A console writes the log while it runs: its folder lock keeps the prune out.
  platform::DataFolderLock lock;
  if (platform::IoStatus s = platform::DataFolderLock::acquire(o.directory, &lock); !s.ok()) {
    err << kProgram << ": " << platform::describeDataFolderLockFailure(o.directory, s) << '\n';
    return kExitTrouble;
  }
  const std::string path = folder.resolve(kHeardFileName);
  std::string reason;
  const std::unique_ptr<HeardDb> db = HeardDb::open(path, HeardDb::Access::kReadWrite, &reason);
  if (!db) {
    err << kProgram << ": " << TerminalSafe(path, o.charset) << ": " << reason << '\n';
    return kExitTrouble;
  }
  std::vector<HeardRecording> recordings;
  int64_t removed = 0;
  if (!db->prune(*o.before, &recordings, &removed)) {
    err << kProgram << ": " << TerminalSafe(path, o.charset) << ": " << db->lastError()
        << "; nothing removed\n";
    return kExitTrouble;
  }
  const RecordingsRemoved files = removeRecordings(folder.folder(), recordings);
  out << "removed " << removed << (removed == 1 ? " entry" : " entries") << " and " << files.removed
      << (files.removed == 1 ? " recording" : " recordings") << " heard before "
      << isoUtc(*o.before);
  if (files.missing > 0)
    out << " (" << files.missing << (files.missing == 1 ? " recording was" : " recordings were")
        << " not there)";
  out << '\n';
  return kExitOk;
}

int heard(platform::RealDataDir& folder, const Options& o, std::ostream& out, std::ostream& err) {
  if (o.prune) return pruneHeard(folder, o, out, err);
  HeardFilter filter{o.since, o.until, std::nullopt};
  if (!o.frequency.empty()) {
    const FrequencyArgument frequency = parseFrequency(o.frequency, o.charset);
    if (!frequency.hertz) {
      err << kProgram << ": " << frequency.refusal << '\n';
      return kExitTrouble;
    }
    filter.frequencyHz = frequency.hertz;
  }
  // Read only, under SQLite's own locks: a console that writes the log meanwhile is
  // neither stopped nor waited for beyond a write's moment.
  const std::string path = folder.resolve(kHeardFileName);
  std::string reason;
  const std::unique_ptr<HeardDb> db = HeardDb::open(path, HeardDb::Access::kReadOnly, &reason);
  if (!db) {
    err << kProgram << ": " << TerminalSafe(path, o.charset) << ": " << reason << '\n';
    return kExitTrouble;
  }
  std::vector<HeardRow> rows;
  if (!db->list(filter, &rows)) {
    err << kProgram << ": " << TerminalSafe(path, o.charset) << ": " << db->lastError() << '\n';
    return kExitTrouble;
  }
  const HeardFormat format = o.heardFormat == "csv"    ? HeardFormat::kCsv
                             : o.heardFormat == "json" ? HeardFormat::kJson
                                                       : HeardFormat::kText;
  out << (o.summary ? FormatHeardSummary(SummarizeHeard(rows), format, o.charset)
                    : FormatHeardRows(rows, format, o.charset));
  return kExitOk;
}

}  // namespace

std::string UsageText() {
  return platform::translated(
      "Usage: pr2250rc-db [-C DIR] COMMAND [OPTIONS]\n"
      "\n"
      "Works on the frequency database in DIR (default: the current directory).\n"
      "\n"
      "  list [--mode NAME] [--scan]      the index in frequency order\n"
      "      --find TEXT                  only the entries whose mode or comment holds\n"
      "                                   TEXT (any case), or the one nearest TEXT kHz\n"
      "  check                            report problems in the four data files\n"
      "  export [--format F] [-o FILE]    write the database (csv, gqrx, chirp, sdrpp)\n"
      "      --force                      let -o write over a file that is there\n"
      "  import [--format F] FILE         add the frequencies of a list (csv, gqrx, chirp,\n"
      "                                   sdrpp, eibi; guessed from the file when not given)\n"
      "      --replace                    overwrite frequencies already in the database\n"
      "      --mode NAME                  the mode of rows that give none\n"
      "      --map FROM=TO                read the mode FROM as TO (may be repeated)\n"
      "      --dry-run                    report what would happen, write nothing\n"
      "      --skip-bad                   write the good rows when some are refused\n"
      "      --exact                      refuse frequencies off the 10 Hz steps, not round them\n"
      "  delete [--dry-run] FREQUENCY...  delete every record of each frequency, given\n"
      "                                   in kHz (14235.67), with its unit (14235.67kHz,\n"
      "                                   14.23567MHz, 14235670Hz) or as list shows it\n"
      "                                   (14.235.670)\n"
      "  heard [--format text|csv|json]   the heard log, oldest first\n"
      "      --since UTC --until UTC      only what was heard in that time (2027-01-04,\n"
      "                                   2027-01-04T03:15 or 2027-01-04T03:15:02Z)\n"
      "      --frequency KHZ              only that frequency\n"
      "      --summary                    per frequency and mode: holds, time heard, first\n"
      "                                   and last, the hours of the day (UTC)\n"
      "  heard --prune --before UTC       remove what was heard before, and its recordings\n"
      "\n"
      "  -C, --directory DIR              use the data files in DIR\n"
      "  -h, --help                       show this text and exit\n"
      "  -V, --version                    show the version and exit\n"
      "\n"
      "Exit status: 0 done, 1 problems found or rows refused, 2 a file could not be\n"
      "read or written (an import or delete then wrote nothing), or the command line was\n"
      "wrong, 3 the change is in but its index could not be written (rebuilt at the next\n"
      "start).\n"
      "The formats, the checks and examples: man pr2250rc-db\n");
}

// The null pointer makes RunDbToolOn() work on the real folder named by the options.
int RunDbTool(const std::vector<std::string>& args, platform::TextCharset charset, std::istream& in,
              std::ostream& out, std::ostream& err) {
  return RunDbToolOn(nullptr, args, charset, in, out, err);
}

int RunDbToolOn(platform::DataDir* dataDir, const std::vector<std::string>& args,
                platform::TextCharset charset, std::istream& in, std::ostream& out,
                std::ostream& err) {
  Options o = ParseOptions(args);
  o.charset = charset;
  if (!o.error.empty()) {
    err << platform::usageErrorText(kProgram, o.error);
    return platform::kUsageErrorStatus;
  }
  if (o.help) {
    out << UsageText();
    return kExitOk;
  }
  if (o.version) {
    out << kProgram << ' ' << PR2250RC_VERSION << '\n';
    return kExitOk;
  }
  platform::RealDataDir folder(o.directory);
  platform::DataDir& dir = dataDir != nullptr ? *dataDir : folder;
  if (o.command == "check") return check(dir, o, out);
  if (o.command == "heard") return heard(folder, o, out, err);
  if (o.command == "import" || o.command == "delete") {
    // Import and delete replace LISTFREQ.HRD and FREQLIST.NDX; through another owner's
    // link they could replace any file.
    for (const char* name : {kRecordFileName, kIndexFileName}) {
      if (const std::string link = folder.foreignLink(name); !link.empty()) {
        err << kProgram << ": " << link
            << ": the link and the file it leads to have different owners; not written "
               "through, nothing "
            << (o.command == "import" ? "imported" : "deleted") << "\n";
        return kExitTrouble;
      }
    }
    if (o.command == "delete") return deleteFrequencies(dir, o, out, err);
    return import(dir, o, in, out, err);
  }
  // The reading commands open every file for reading only: read-only files are read.
  const std::unique_ptr<DataSet> set =
      readDataSet(dir, DataSet::Access::kReadOnly, DataSet::Catalogue::kOptional, o, err);
  if (!set) return kExitTrouble;
  (void)sayRebuiltIndex(*set, o, false, err);
  if (o.command == "list") return list(*set, o, out, err);
  return exportList(*set, o, out, err);
}

}  // namespace pr2250::dbtool
