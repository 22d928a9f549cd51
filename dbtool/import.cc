// SPDX-License-Identifier: GPL-3.0-or-later
// Checking rows against the catalogue and the index, and writing the ones taken.
#include "dbtool/import.h"

#include <map>
#include <unordered_map>

#include "database/database_replacement.h"
#include "database/frequency_index.h"
#include "database/mode_catalogue.h"
#include "dbtool/formats.h"
#include "dbtool/receiver_codes.h"
#include "dbtool/text.h"
#include "link/panel_data.h"
#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

// Turns the rows read from a list into database records and writes the accepted ones. ImportRows
// passes the rows through build, which checks the frequency, settles on a catalogue mode, converts
// the comment and encodes the panel data. It then sorts them into overwrites, additions, skipped
// and refused rows, and touches nothing until the whole list has been judged. After that it
// changes the set's index in memory and hands it, with a new record list, to ReplaceDatabaseFiles.
// Trouble with single rows goes into the ImportResult, while the error string is for failures of
// the whole import.
constexpr int64_t kHighestFrequency = 29'999'990;
constexpr int64_t kFrequencyStep = 10;

// Bytes outside a..z pass unchanged whatever the locale, so this works on UTF-8 and on CP437 text
// alike.
std::string upperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string cp437Of(std::string_view utf8) {
  std::u32string text;
  if (!platform::decodeUtf8(utf8, &text)) return {};
  const Cp437Text cp437 = ToCp437(text, false);
  return cp437.ok ? cp437.bytes : std::string();
}

std::string utf8Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) platform::appendUtf8(out, c);
  return out;
}

std::u32string utf32Of(std::string_view ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

// Whether --map names `mode` (in any case).
bool mapped(std::u32string_view mode, const ImportOptions& options) {
  const std::string name = upperAscii(utf8Of(mode));
  for (const auto& [from, to] : options.map) {
    if (upperAscii(from) == name) return true;
  }
  return false;
}

// A frequency in a message.
std::string hertzText(int32_t hertz) { return std::to_string(hertz) + " Hz"; }

// A record built from a row, or why the row is refused.
struct Built {
  FrequencyRecord record;
  uint16_t scanMark = 0;
  bool rounded = false;  // to the 10 Hz grid
  std::string refusal;
  std::string note;  // what the report says of a row taken with less than it had
};

Built refuse(std::string why) {
  Built b;
  b.refusal = std::move(why);
  return b;
}

// The comment in CP437, or a refusal. A comment that may be cut loses whole characters
// from its end (never half of a CR LF).
// `cp437` is the caller's, reused from row to row; its bytes are the comment.
bool commentBytes(const SourceRow& row, std::u32string_view extraLine, Cp437Text* cp437,
                  std::string* refusal) {
  std::u32string joined;
  if (!extraLine.empty()) {
    joined = row.comment + (row.comment.empty() ? U"" : U"\n") + std::u32string(extraLine);
  }
  ToCp437(extraLine.empty() ? std::u32string_view(row.comment) : joined, true, cp437);
  if (!cp437->ok) {
    *refusal = "the comment holds " + CodePointName(cp437->refused) + ", which CP437 cannot hold";
    return false;
  }
  std::string* out = &cp437->bytes;
  if (out->size() <= kCommentCapacity) return true;
  if (!row.cutToFit) {
    *refusal = "the comment is " + std::to_string(out->size()) + " bytes, over 80";
    return false;
  }
  // The cut line keeps whole words; a later line left without one goes altogether, so
  // that no stray character stands as a line of its own.
  const char next = (*out)[kCommentCapacity];
  out->resize(kCommentCapacity);
  if (next != ' ' && next != '\r' && next != '\n') {
    const size_t lineEnd = out->rfind('\n');
    const size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    const size_t blank = out->rfind(' ');
    if (blank != std::string::npos && blank >= lineStart) {
      out->resize(blank);
    } else if (lineStart > 0) {
      out->resize(lineStart);
    }
  }
  if (out->back() == '\r') out->pop_back();
  while (!out->empty() && (out->back() == ' ' || out->back() == '\n')) {
    const bool lineBreak = out->back() == '\n';
    out->pop_back();
    if (lineBreak && !out->empty() && out->back() == '\r') out->pop_back();
  }
  return true;
}

// gqrx's tags as gqrx writes them, but "Untagged" and the tag that gave the mode when it
// leads (the export puts the mode first); one after others keeps its place.
std::string keptTags(const SourceRow& row, size_t modeTag) {
  std::string tags;
  for (size_t i = 0; i < row.modes.size(); ++i) {
    if ((i == 0 && modeTag == 0) || row.modes[i] == U"Untagged") continue;
    tags += (tags.empty() ? "" : ",") + utf8Of(row.modes[i]);
  }
  return tags;
}

// The comment with the tags' line added below the name (the mode when there is none),
// or a note of why the tags are not kept.
void addTagsLine(const std::string& tags, const std::string& mode, std::string* comment,
                 std::string* note) {
  std::u32string line;
  (void)platform::decodeUtf8(std::string(kGqrxTagsLine) + tags, &line);
  const Cp437Text cp437 = ToCp437(line, false);
  if (!cp437.ok) {
    *note = "the tags " + tags + " are not kept: CP437 cannot hold " + CodePointName(cp437.refused);
    return;
  }
  const std::string kept = (comment->empty() ? mode : *comment) + "\r\n" + cp437.bytes;
  if (kept.size() > kCommentCapacity) {
    *note = "the tags " + tags + " are not kept: the comment would be " +
            std::to_string(kept.size()) + " bytes, over 80";
    return;
  }
  *comment = kept;
}

// The catalogue's name for each mode text of a list (CatalogueMode), found once: a list
// names a few modes on many rows. It keeps at most kKept texts, so that a list of ever new
// names does not grow it without end.
class ModeLookup {
 public:
  ModeLookup(const StringKeyCollection* catalogue, const ImportOptions& options)
      : catalogue_(catalogue), options_(options) {}

  std::string operator()(std::u32string_view mode) {
    if (const auto known = known_.find(mode); known != known_.end()) return known->second;
    std::string name = CatalogueMode(catalogue_, mode, options_);
    if (known_.size() < kKept) known_.emplace(mode, name);
    return name;
  }

 private:
  static constexpr size_t kKept = 256;
  const StringKeyCollection* catalogue_;
  const ImportOptions& options_;
  std::map<std::u32string, std::string, std::less<>> known_;
};

// `cp437` is room for the comment, kept from row to row.
Built build(ModeLookup& catalogueMode, const SourceRow& row, const ImportOptions& options,
            Cp437Text* cp437) {
  if (!row.problem.empty()) return refuse(row.problem);
  const bool offGrid = !row.wholeHertz || row.frequency % kFrequencyStep != 0;
  if (offGrid && options.exact) return refuse("the frequency is not on a 10 Hz step");
  // To the nearest step, as the receiver is tuned; the fraction cut off decides no tie.
  const int64_t hertz =
      row.frequency < 0 ? row.frequency
                        : (row.frequency + kFrequencyStep / 2) / kFrequencyStep * kFrequencyStep;
  if (hertz < 0 || hertz > kHighestFrequency) {
    return refuse("the frequency " + std::to_string(row.frequency) +
                  " Hz is outside 0..29,999,990 Hz");
  }

  std::string mode;
  size_t modeTag = row.modes.size();
  for (size_t i = 0; i < row.modes.size() && mode.empty(); ++i) {
    mode = catalogueMode(row.modes[i]);
    if (!mode.empty()) modeTag = i;
  }
  if (mode.empty() && !row.modes.empty() && !row.modesAreTags) {
    return refuse("the mode \"" + utf8Of(row.modes.front()) + "\" is not in the catalogue");
  }
  std::u32string extraLines = row.modeOrComment;
  if (mode.empty() && !row.modeOrComment.empty()) {
    const size_t end = row.modeOrComment.find(U'\n');
    std::u32string_view first = std::u32string_view(row.modeOrComment).substr(0, end);
    if (first.ends_with(U'\r')) first.remove_suffix(1);
    mode = catalogueMode(first);
    if (!mode.empty())
      extraLines = end == std::u32string::npos ? U"" : row.modeOrComment.substr(end + 1);
  }
  if (mode.empty() && !row.radioMode.empty()) {
    const std::string name = utf8Of(row.radioMode);
    if (mapped(row.radioMode, options)) {
      mode = catalogueMode(row.radioMode);
    } else if (UnreceivablePeerMode(name)) {
      if (options.defaultMode.empty()) {
        return refuse("the receiver cannot receive " + name + " (--map \"" + name +
                      "=NAME\" or --mode NAME gives a mode)");
      }
    } else {
      mode = catalogueMode(row.radioMode);
      const std::string stand = CatalogueNameOfPeerMode(name);
      if (mode.empty() && !stand.empty()) mode = catalogueMode(utf32Of(stand));
      if (mode.empty() && options.defaultMode.empty()) {
        return refuse("the mode " + name + " is not in the catalogue (--map \"" + name +
                      "=NAME\" or --mode NAME gives one)");
      }
    }
  }
  if (mode.empty() && !options.defaultMode.empty()) {
    std::u32string name;
    if (platform::decodeUtf8(options.defaultMode, &name)) mode = catalogueMode(name);
  }
  if (mode.empty() && row.modesAreTags && !row.modes.empty()) {
    std::string tags;
    for (const std::u32string& tag : row.modes) tags += (tags.empty() ? "" : ",") + utf8Of(tag);
    return refuse("no tag (" + tags + ") is a mode of the catalogue (--mode NAME gives one)");
  }
  if (mode.empty()) return refuse("no mode (--mode NAME gives one)");

  std::string refusal;
  if (!commentBytes(row, extraLines, cp437, &refusal)) return refuse(refusal);
  std::string& comment = cp437->bytes;
  const std::string tags = row.modesAreTags ? keptTags(row, modeTag) : "";
  if (row.nameMayBeMode && comment == mode && tags.empty()) comment.clear();

  Built b;
  if (!tags.empty()) addTagsLine(tags, mode, &comment, &b.note);
  FrequencyRecord& r = b.record;
  r.setModeName(mode);
  r.ClassFlags = row.classFlags.value_or(0);
  r.CommentLength = static_cast<uint16_t>(comment.size());
  std::copy(comment.begin(), comment.end(), r.CommentText.begin());
  PanelData panel;
  panel.frequency = static_cast<int32_t>(hertz);
  panel.mode = row.receiverMode.value_or(kAm);
  panel.filter = row.filter.value_or(DefaultFilter(panel.mode));
  panel.agc = row.agc.value_or(kAgcMedium);
  panel.bfo = row.bfo.value_or(kDefaultBfo);
  const PanelDataBytes bytes = encodePanelData(panel);
  std::copy(bytes.begin(), bytes.end(), r.Panel.begin());
  b.scanMark = row.scanMark.value_or(0);
  b.rounded = offGrid;
  return b;
}

// The position stays valid because the overwrites are applied before anything is inserted into the
// index.
struct Overwrite {
  int position;  // in the index
  int32_t recordNumber;
  FrequencyRecord record;
};

// Holds no record number: that follows from its place in the list, counted from the end of the old
// records.
struct NewRecord {
  FrequencyRecord record;
  uint16_t scanMark;
};

void note(ImportResult* result, const SourceRow& row, const std::string& text) {
  const std::string where = row.label.empty() ? "line " + std::to_string(row.line) : row.label;
  result->report.push_back(where + ": " + text);
}

// Refusals of the same reason past the first few are counted, not listed.
constexpr int kListedRefusals = 10;

// A refusal: "line 7: refused: why"; a named row says just "bookmark \"x\": why". Past
// the first ten of one reason, `counts` keeps the number left for noteRefusalTotals().
void noteRefusal(ImportResult* result, const SourceRow& row, const std::string& why,
                 std::map<std::string, int>* counts) {
  if (++(*counts)[why] > kListedRefusals) return;
  note(result, row, row.label.empty() ? "refused: " + why : why);
}

// One line for each reason refused more often than its rows were listed.
void noteRefusalTotals(ImportResult* result, const std::map<std::string, int>& counts) {
  for (const auto& [why, count] : counts) {
    const int more = count - kListedRefusals;
    if (more <= 0) continue;
    result->report.push_back(std::to_string(more) + (more == 1 ? " more row" : " more rows") +
                             " refused: " + why);
  }
}

}  // namespace

std::string CatalogueMode(const StringKeyCollection* catalogue, std::u32string_view mode,
                          const ImportOptions& options) {
  std::string name;
  for (char32_t c : mode) platform::appendUtf8(name, c);
  for (const auto& [from, to] : options.map) {
    if (upperAscii(from) == upperAscii(name)) {
      name = to;
      break;
    }
  }
  const std::string cp437 = cp437Of(name);
  if (cp437.empty() || cp437.size() > kModeNameLength) return {};
  if (FindMode(catalogue, cp437).found) return cp437;
  if (FindMode(catalogue, upperAscii(cp437)).found) return upperAscii(cp437);
  return {};
}

struct RowImport::State {
  State(DataSet& s, const ImportOptions& o)
      : set(s),
        options(o),
        records(static_cast<int64_t>(s.records().size())),
        modes(s.modeCatalogue(), o) {}

  DataSet& set;
  const ImportOptions& options;
  const int64_t records;
  ModeLookup modes;
  Cp437Text comment;  // room for each row's comment
  ImportResult result;
  std::unordered_map<int32_t, int> taken;  // frequency -> line
  std::vector<Overwrite> overwrites;
  std::vector<NewRecord> added;
  int repeats = 0;                      // rows of a schedule repeating an earlier row's frequency
  std::map<std::string, int> refusals;  // reason -> rows refused for it
};

RowImport::RowImport(DataSet& set, const ImportOptions& options)
    : state_(std::make_unique<State>(set, options)) {}

RowImport::~RowImport() = default;

void RowImport::take(const SourceRow& row) {
  State& s = *state_;
  ImportResult* result = &s.result;
  const LongKeyCollection& index = s.set.index();
  Built b = build(s.modes, row, s.options, &s.comment);
  if (!b.refusal.empty()) {
    ++result->refused;
    noteRefusal(result, row, b.refusal, &s.refusals);
    return;
  }
  const int32_t f = b.record.frequency();
  if (const auto earlier = s.taken.find(f); earlier != s.taken.end()) {
    ++result->unchanged;
    if (row.repeatsExpected) {
      ++s.repeats;
    } else {
      note(result, row,
           hertzText(f) + " is already on line " + std::to_string(earlier->second) + "; skipped");
    }
    return;
  }
  const FindResult found = index.find(f);
  if (found.found) {
    const IndexEntry e = *index.itemAt(found.position);
    if (!s.options.replace) {
      ++result->unchanged;
      note(result, row,
           hertzText(f) + " is already in the database (record " + std::to_string(e.RecordNumber) +
               "); --replace overwrites it");
      return;
    }
    s.overwrites.push_back({found.position, e.RecordNumber, b.record});
    result->rounded += b.rounded;
  } else if (index.count() + static_cast<int64_t>(s.added.size()) >= kMaxCollectionSize) {
    ++result->refused;
    noteRefusal(result, row, "the index is full (16,380 frequencies)", &s.refusals);
    return;
  } else if (s.records + static_cast<int64_t>(s.added.size()) >= kMaxRecords) {
    ++result->refused;
    noteRefusal(result, row, "the record file is full (32,768 records)", &s.refusals);
    return;
  } else {
    s.added.push_back({b.record, b.scanMark});
    result->rounded += b.rounded;
  }
  s.taken.emplace(f, row.line);
  if (!b.note.empty()) note(result, row, b.note);
}

bool RowImport::finish(ImportResult* result, std::string* error) {
  State& s = *state_;
  *result = ImportResult{};
  if (s.set.recordCount() > kMaxRecords) {
    *error = std::string(kRecordFileName) + ": " + std::to_string(s.set.recordCount()) +
             " records, more than the index can reach (32,768); nothing imported "
             "(pr2250rc-db check tells more)";
    return false;
  }
  *result = std::move(s.result);
  std::unordered_map<int32_t, int>().swap(s.taken);
  noteRefusalTotals(result, s.refusals);
  if (s.repeats > 0) {
    result->report.push_back(std::to_string(s.repeats) +
                             (s.repeats == 1 ? " row repeats" : " rows repeat") +
                             " the frequency of an earlier row (a schedule lists a frequency "
                             "once per broadcast); skipped");
  }
  result->added = static_cast<int>(s.added.size());
  result->replaced = static_cast<int>(s.overwrites.size());
  if (s.options.dryRun || (result->refused > 0 && !s.options.skipBad)) return true;
  if (s.added.empty() && s.overwrites.empty()) return true;

  // The whole new record file is built here and replaces the old one in one step; the
  // index is first grown for its new entries, so that none is left out.
  LongKeyCollection& index = s.set.index();
  const int entries = index.count() + static_cast<int>(s.added.size());
  if (index.growFor(entries) < entries) {
    *error = std::string(kIndexFileName) + ": no memory for " + std::to_string(entries) +
             " entries; nothing changed";
    return false;
  }
  std::vector<FrequencyRecord> newRecords = s.set.records();
  for (const Overwrite& o : s.overwrites) {
    newRecords[static_cast<size_t>(o.recordNumber)] = o.record;
    // The entry keeps its frequency, record number and scan mark; it takes the new
    // mode and class, of which it is a copy.
    IndexEntry& e = *index.itemAt(o.position);
    e.ModeName = IndexEntry::fromRecord(o.record, e.RecordNumber).ModeName;
    e.ClassFlags = o.record.ClassFlags;
  }
  // The new frequencies are neither in the index, which is in strict key order, nor
  // repeated among themselves: appended and sorted once, the index is what a sorted
  // insertion of each would make, grown through the same steps, without moving the array
  // at every entry.
  const auto first = static_cast<int32_t>(newRecords.size());
  newRecords.reserve(newRecords.size() + s.added.size());
  for (size_t i = 0; i < s.added.size(); ++i) {
    newRecords.push_back(s.added[i].record);
    IndexEntry e = IndexEntry::fromRecord(s.added[i].record,
                                          static_cast<int16_t>(first + static_cast<int32_t>(i)));
    e.ScanMark = s.added[i].scanMark;
    [[maybe_unused]] const bool stored = index.insertAt(index.count(), e);  // room was made
  }
  std::vector<NewRecord>().swap(s.added);
  index.sortByKey();
  const DatabaseReplacement written = ReplaceDatabaseFiles(s.set.dir(), newRecords, index);
  result->written = written.stage != DatabaseReplacement::Stage::kUnchanged;
  result->indexWritten = written.ok();
  if (!written.ok()) *error = DescribeDatabaseReplacement(written);
  return written.ok();
}

}  // namespace pr2250::dbtool
