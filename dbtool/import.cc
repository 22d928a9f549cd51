// SPDX-License-Identifier: GPL-3.0-or-later
// Checking rows against the catalogue and the index, and writing the ones taken.
#include "dbtool/import.h"

#include <map>

#include "database/database_replacement.h"
#include "database/frequency_index.h"
#include "database/mode_catalogue.h"
#include "dbtool/receiver_codes.h"
#include "dbtool/text.h"
#include "link/panel_data.h"

namespace pr2250::dbtool {
namespace {

constexpr int64_t kHighestFrequency = 29'999'990;
constexpr int64_t kFrequencyStep = 10;

std::string upperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string cp437Of(std::string_view utf8) {
  std::u32string text;
  if (!DecodeUtf8(utf8, &text)) return {};
  const Cp437Text cp437 = ToCp437(text, false);
  return cp437.ok ? cp437.bytes : std::string();
}

// CHIRP modes the receiver cannot receive: FM and the digital voice and data modes.
constexpr const char* kUnreceivableModes[] = {"FM",  "NFM", "WFM", "DV",  "DIG",
                                              "P25", "DMR", "DN",  "NXDN"};

std::string utf8Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

bool unreceivable(std::u32string_view mode) {
  const std::string name = upperAscii(utf8Of(mode));
  for (const char* m : kUnreceivableModes) {
    if (name == m) return true;
  }
  return false;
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
  std::string refusal;
};

Built refuse(std::string why) {
  Built b;
  b.refusal = std::move(why);
  return b;
}

// The comment in CP437, or a refusal. A comment that may be cut loses whole characters
// from its end (never half of a CR LF).
bool commentBytes(const SourceRow& row, std::u32string_view extraLine, std::string* out,
                  std::string* refusal) {
  std::u32string text = row.comment;
  if (!extraLine.empty()) text += (text.empty() ? U"" : U"\n") + std::u32string(extraLine);
  const Cp437Text cp437 = ToCp437(text, true);
  if (!cp437.ok) {
    *refusal = "the comment holds " + CodePointName(cp437.refused) + ", which CP437 cannot hold";
    return false;
  }
  *out = cp437.bytes;
  if (out->size() <= kCommentCapacity) return true;
  if (!row.cutToFit) {
    *refusal = "the comment is " + std::to_string(out->size()) + " bytes, over 80";
    return false;
  }
  out->resize(kCommentCapacity);
  if (out->back() == '\r') out->pop_back();
  while (!out->empty() && (out->back() == ' ' || out->back() == '\n')) {
    const bool lineBreak = out->back() == '\n';
    out->pop_back();
    if (lineBreak && !out->empty() && out->back() == '\r') out->pop_back();
  }
  return true;
}

Built build(const SourceRow& row, const ImportOptions& options) {
  if (!row.problem.empty()) return refuse(row.problem);
  if (row.frequency < 0 || row.frequency > kHighestFrequency) {
    return refuse("the frequency " + std::to_string(row.frequency) +
                  " Hz is outside 0..29,999,990 Hz");
  }
  if (!row.wholeHertz || row.frequency % kFrequencyStep != 0) {
    return refuse("the frequency is not on a 10 Hz step");
  }

  std::string mode;
  std::u32string extraLine;
  for (const std::u32string& candidate : row.modes) {
    mode = CatalogueMode(candidate, options);
    if (!mode.empty()) break;
  }
  if (mode.empty() && !row.modes.empty() && !row.modesAreTags) {
    return refuse("the mode \"" + utf8Of(row.modes.front()) + "\" is not in the catalogue");
  }
  if (mode.empty() && !row.modeOrComment.empty()) {
    mode = CatalogueMode(row.modeOrComment, options);
    if (mode.empty()) extraLine = row.modeOrComment;
  }
  if (mode.empty() && !row.radioMode.empty()) {
    if (!unreceivable(row.radioMode)) {
      mode = CatalogueMode(row.radioMode, options);
    } else if (mapped(row.radioMode, options)) {
      mode = CatalogueMode(row.radioMode, options);
    } else if (options.defaultMode.empty()) {
      const std::string name = utf8Of(row.radioMode);
      return refuse("the receiver cannot receive " + name + " (--map " + name +
                    "=NAME or --mode NAME gives a mode)");
    }
  }
  if (mode.empty() && !options.defaultMode.empty()) {
    std::u32string name;
    if (DecodeUtf8(options.defaultMode, &name)) mode = CatalogueMode(name, options);
  }
  if (mode.empty() && row.modesAreTags && !row.modes.empty()) {
    std::string tags;
    for (const std::u32string& tag : row.modes) tags += (tags.empty() ? "" : ",") + utf8Of(tag);
    return refuse("no tag (" + tags + ") is a mode of the catalogue (--mode NAME gives one)");
  }
  if (mode.empty()) return refuse("no mode (--mode NAME gives one)");

  std::string comment, refusal;
  if (!commentBytes(row, extraLine, &comment, &refusal)) return refuse(refusal);

  Built b;
  FrequencyRecord& r = b.record;
  r.setModeName(mode);
  r.ClassFlags = row.classFlags.value_or(0);
  r.CommentLength = static_cast<uint16_t>(comment.size());
  std::copy(comment.begin(), comment.end(), r.CommentText.begin());
  PanelData panel;
  panel.frequency = static_cast<int32_t>(row.frequency);
  panel.mode = row.receiverMode.value_or(kAm);
  panel.filter = row.filter.value_or(DefaultFilter(panel.mode));
  panel.agc = row.agc.value_or(kAgcMedium);
  panel.bfo = row.bfo.value_or(kDefaultBfo);
  const PanelDataBytes bytes = encodePanelData(panel);
  std::copy(bytes.begin(), bytes.end(), r.Panel.begin());
  b.scanMark = row.scanMark.value_or(0);
  return b;
}

struct Overwrite {
  int position;  // in the index
  int32_t recordNumber;
  FrequencyRecord record;
};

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

std::string CatalogueMode(std::u32string_view mode, const ImportOptions& options) {
  std::string name;
  for (char32_t c : mode) AppendUtf8(name, c);
  for (const auto& [from, to] : options.map) {
    if (upperAscii(from) == upperAscii(name)) {
      name = to;
      break;
    }
  }
  const std::string cp437 = cp437Of(name);
  if (cp437.empty() || cp437.size() > kModeNameLength) return {};
  if (FindMode(cp437).found) return cp437;
  if (FindMode(upperAscii(cp437)).found) return upperAscii(cp437);
  return {};
}

bool ImportRows(DataSet& set, const std::vector<SourceRow>& rows, const ImportOptions& options,
                ImportResult* result, std::string* error) {
  *result = ImportResult{};
  if (set.recordCount() > kMaxRecords) {
    *error = std::string(kRecordFileName) + ": " + std::to_string(set.recordCount()) +
             " records, more than the index can reach (32,768); nothing imported "
             "(pr2250rc-db check tells more)";
    return false;
  }
  LongKeyCollection& index = set.index();
  const int64_t records = static_cast<int64_t>(set.records().size());
  std::map<int32_t, int> taken;  // frequency -> line
  std::vector<Overwrite> overwrites;
  std::vector<NewRecord> added;
  int repeats = 0;                      // rows of a schedule repeating an earlier row's frequency
  std::map<std::string, int> refusals;  // reason -> rows refused for it

  for (const SourceRow& row : rows) {
    Built b = build(row, options);
    if (!b.refusal.empty()) {
      ++result->refused;
      noteRefusal(result, row, b.refusal, &refusals);
      continue;
    }
    const int32_t f = b.record.frequency();
    if (const auto earlier = taken.find(f); earlier != taken.end()) {
      ++result->unchanged;
      if (row.repeatsExpected) {
        ++repeats;
      } else {
        note(result, row,
             hertzText(f) + " is already on line " + std::to_string(earlier->second) + "; skipped");
      }
      continue;
    }
    const FindResult found = index.find(f);
    if (found.found) {
      const IndexEntry e = IndexEntry::decodeFrom(index.itemAt(found.position));
      if (!options.replace) {
        ++result->unchanged;
        note(result, row,
             hertzText(f) + " is already in the database (record " +
                 std::to_string(e.RecordNumber) + "); --replace overwrites it");
        continue;
      }
      overwrites.push_back({found.position, e.RecordNumber, b.record});
    } else if (index.count() + static_cast<int64_t>(added.size()) >= kMaxCollectionSize) {
      ++result->refused;
      noteRefusal(result, row, "the index is full (16,380 frequencies)", &refusals);
      continue;
    } else if (records + static_cast<int64_t>(added.size()) >= kMaxRecords) {
      ++result->refused;
      noteRefusal(result, row, "the record file is full (32,768 records)", &refusals);
      continue;
    } else {
      added.push_back({b.record, b.scanMark});
    }
    taken.emplace(f, row.line);
  }
  noteRefusalTotals(result, refusals);
  if (repeats > 0) {
    result->report.push_back(std::to_string(repeats) +
                             (repeats == 1 ? " row repeats" : " rows repeat") +
                             " the frequency of an earlier row (a schedule lists a frequency "
                             "once per broadcast); skipped");
  }
  result->added = static_cast<int>(added.size());
  result->replaced = static_cast<int>(overwrites.size());
  if (options.dryRun || (result->refused > 0 && !options.skipBad)) return true;
  if (added.empty() && overwrites.empty()) return true;

  // The whole new record file is built here and replaces the old one in one step.
  std::vector<FrequencyRecord> newRecords = set.records();
  for (const Overwrite& o : overwrites) {
    newRecords[static_cast<size_t>(o.recordNumber)] = o.record;
    // The entry keeps its frequency, record number and scan mark; it takes the new
    // mode and class, of which it is a copy.
    IndexEntry e = IndexEntry::decodeFrom(index.itemAt(o.position));
    e.ModeName = IndexEntry::fromRecord(o.record, e.RecordNumber).ModeName;
    e.ClassFlags = o.record.ClassFlags;
    e.encodeInto(index.itemAt(o.position));
  }
  const auto first = static_cast<int32_t>(newRecords.size());
  for (size_t i = 0; i < added.size(); ++i) {
    newRecords.push_back(added[i].record);
    IndexEntry e = IndexEntry::fromRecord(added[i].record,
                                          static_cast<int16_t>(first + static_cast<int32_t>(i)));
    e.ScanMark = added[i].scanMark;
    (void)index.insert(e.toItem());
  }
  const DatabaseReplacement written = ReplaceDatabaseFiles(set.dir(), newRecords, index);
  result->written = written.stage != DatabaseReplacement::Stage::kUnchanged;
  result->indexWritten = written.ok();
  if (!written.ok()) *error = DescribeDatabaseReplacement(written);
  return written.ok();
}

}  // namespace pr2250::dbtool
