// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of our CSV, gqrx bookmarks, CHIRP's CSV, SDR++ bookmarks and EiBi schedules.
#include "dbtool/source_rows.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "dbtool/csv.h"
#include "dbtool/json.h"
#include "dbtool/receiver_codes.h"
#include "dbtool/text.h"
#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

// Turns the bytes of a list file into SourceRow values and passes them to a sink one at a time.
// ReadSourceRows picks the reader for a Format: two share readWithHeader over the CSV parser, two
// cut plain lines at semicolons, and one walks a parsed JSON tree. A fault in one row goes into
// that row's problem text and reading goes on; a false return means the file failed as a whole.
// The first problem of a row is the one kept, so later steps test problem before they add their
// own. Frequencies reach hertz through ParseScaled or, for JSON numbers, setFrequencyFromDouble.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  // The size test comes first because a view has no terminating NUL: it keeps the comparison
  // inside the bytes of `s`.
  return s.size() >= prefix.size() && ::strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view withoutBom(std::string_view bytes) {
  // substr clamps its length, so input shorter than the mark is compared as it is and returned
  // unchanged.
  return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom ? bytes.substr(kUtf8Bom.size()) : bytes;
}

// Physical lines without their line ends.
std::vector<std::string_view> lines(std::string_view text) {
  // The views point into `text`, so its bytes must outlive the result. Empty lines are kept, which
  // lets the callers use index + 1 as the line number.
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    // The last line had no line end. When there is one, the text runs empty instead and the loop
    // ends without an extra line: "a\n\nb\n" gives "a", "" and "b".
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// Unlike lines(), a trailing separator does yield a last empty field, and empty input yields one
// empty field. "a;b;" is three fields, so a row that ends in an empty field still has its full
// count.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> out;
  for (;;) {
    const size_t at = s.find(separator);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

// Sets `to` from UTF-8 text; false with the row's problem set when it is not UTF-8.
bool utf8(std::string_view text, std::u32string* to, SourceRow* row) {
  if (platform::decodeUtf8(text, to)) return true;
  row->problem = "text that is not valid UTF-8";
  return false;
}

// `scale` is the power of ten from the text's unit to hertz: 0 for Hz, 3 for kHz, 6 for MHz. With
// scale 0, "14074000.5" gives 14074000 and wholeHertz false. On failure the frequency stays 0 and
// only the problem tells it from a real value.
void setFrequency(SourceRow* row, std::string_view text, int scale) {
  bool whole = true;
  const std::optional<int64_t> hertz = ParseScaled(trim(text), scale, &whole);
  if (!hertz) {
    row->problem = "no frequency in \"" + std::string(trim(text)) + "\"";
    return;
  }
  row->frequency = *hertz;
  row->wholeHertz = whole;
}

void setFrequencyFromDouble(SourceRow* row, double hertz) {
  // NaN and infinities have no integer value, and the 1e15 limit keeps the cast below within
  // int64_t. It is also under 2^53, so the whole part survives the trip through double exactly.
  if (!std::isfinite(hertz) || std::fabs(hertz) > 1e15) {
    row->problem = "no usable frequency";
    return;
  }
  // 7074000.5 floors to 7074000, and comparing that with the input shows that a fraction was lost.
  row->frequency = static_cast<int64_t>(std::floor(hertz));
  row->wholeHertz = static_cast<double>(row->frequency) == hertz;
}

// ---- our CSV -------------------------------------------------------------------------

struct Columns {
  std::vector<std::string> names;
  // Names match without regard to case, and the first of two equal names wins. The -1 for an
  // absent column can go straight to field(), which reads it as an empty value.
  int find(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i) {
      if (::strcasecmp(names[i].c_str(), std::string(name).c_str()) == 0) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

// An absent column and a row too short to reach it both give an empty view, so the callers treat
// them like an empty cell. The view points into the row's own field and lasts no longer than that.
std::string_view field(const CsvRow& row, int column) {
  if (column < 0 || static_cast<size_t>(column) >= row.fields.size()) return {};
  return row.fields[static_cast<size_t>(column)];
}

// The whole text must be the number: "12x" stops before the end and fails. from_chars also refuses
// a leading '+', a minus sign for an unsigned T and a value out of T's range, such as 70000 for
// uint16_t.
template <typename T>
bool parseNumber(std::string_view text, T* out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Sets `out` from a column when the row has a value there.
void codeColumn(SourceRow* row, const CsvRow& csv, int column, const char* name,
                std::span<const CodeName> table, std::optional<uint16_t>* out) {
  // An empty cell leaves `out` unset, which is no error. A row that already has a problem is left
  // alone, so that the first message is not overwritten.
  const std::string_view text = trim(field(csv, column));
  if (text.empty() || !row->problem.empty()) return;
  *out = ParseCode(table, text);
  if (!*out) row->problem = std::string("bad ") + name + " \"" + std::string(text) + "\"";
}

// The numeric counterpart of codeColumn, with the same treatment of empty cells and earlier
// problems. T decides the accepted range.
template <typename T>
void numberColumn(SourceRow* row, const CsvRow& csv, int column, const char* name,
                  std::optional<T>* out) {
  const std::string_view text = trim(field(csv, column));
  if (text.empty() || !row->problem.empty()) return;
  // Parsing goes into a local, so `out` stays unset when the text is bad.
  T value{};
  if (parseNumber(text, &value)) {
    *out = value;
  } else {
    row->problem = std::string("bad ") + name + " \"" + std::string(text) + "\"";
  }
}

// The columns of our CSV, found by name in its header.
struct OurColumns {
  // Each index is -1 when the header lacks that name. Only `frequency` is required, and
  // readWithHeader tests it by that member name, so a column type passed to it must have one.
  int frequency, mode, comment, receiverMode, filter, agc, bfo, classFlags, scan;
  explicit OurColumns(const Columns& c)
      : frequency(c.find("frequency_hz")),
        mode(c.find("mode")),
        comment(c.find("comment")),
        receiverMode(c.find("receiver_mode")),
        filter(c.find("filter")),
        agc(c.find("agc")),
        bfo(c.find("bfo")),
        classFlags(c.find("class")),
        scan(c.find("scan")) {}
};

// Reads a CSV whose first line names its columns; `missing` is the error when none is the
// frequency. Every later row goes to `onRow` with the columns.
template <typename ColumnsOf, typename OnRow>
bool readWithHeader(std::string_view bytes, const char* missing, std::string* error,
                    OnRow&& onRow) {
  // Empty until the first row has been read; that state is what tells the header from the data
  // rows.
  std::optional<ColumnsOf> columns;
  return ReadCsv(
      withoutBom(bytes),
      [&](const CsvRow& r) {
        if (!columns) {
          columns.emplace(Columns{{r.fields.begin(), r.fields.end()}});
          // Returning true without calling onRow uses up the header; the next row is the first one
          // handed on.
          if (columns->frequency >= 0) return true;
          *error = missing;
          return false;
        }
        onRow(r, *columns);
        return true;
      },
      error);
}

// Sets `row` to the CSV row; the row is reused from one to the next, so that its texts keep
// the room they took.
void ourRow(const CsvRow& r, const OurColumns& c, SourceRow* row) {
  // The two texts are moved out before the reset and moved back in later. The reset itself clears
  // the problem and the optional settings, which would otherwise carry over from the previous row.
  std::vector<std::u32string> modes = std::move(row->modes);
  std::u32string comment = std::move(row->comment);
  *row = SourceRow{};
  row->line = r.line;
  setFrequency(row, field(r, c.frequency), 0);
  // Our format names one mode per row, so a single slot is decoded into. It goes back to the row
  // only if it holds text; otherwise row->modes stays empty.
  modes.resize(1);
  if (row->problem.empty() && utf8(trim(field(r, c.mode)), &modes.front(), row) &&
      !modes.front().empty()) {
    row->modes = std::move(modes);
  }
  comment.clear();
  // The comment is decoded untrimmed, unlike the mode, so its leading and trailing blanks are
  // kept.
  if (row->problem.empty()) (void)utf8(field(r, c.comment), &comment, row);
  row->comment = std::move(comment);
  codeColumn(row, r, c.receiverMode, "receiver_mode", ReceiverModeNames(), &row->receiverMode);
  codeColumn(row, r, c.filter, "filter", FilterNames(), &row->filter);
  codeColumn(row, r, c.agc, "agc", AgcNames(), &row->agc);
  numberColumn(row, r, c.bfo, "bfo", &row->bfo);
  numberColumn(row, r, c.classFlags, "class", &row->classFlags);
  numberColumn(row, r, c.scan, "scan", &row->scanMark);
}

bool readOurCsv(std::string_view bytes, const RowSink& take, std::string* error) {
  // One row serves the whole file. After take() it may have been moved from, which is harmless
  // because ourRow resets it before filling it.
  SourceRow row;
  return readWithHeader<OurColumns>(bytes, "line 1: no frequency_hz column in the header", error,
                                    [&](const CsvRow& r, const OurColumns& c) {
                                      ourRow(r, c, &row);
                                      take(std::move(row));
                                    });
}

// ---- gqrx ----------------------------------------------------------------------------

bool readGqrx(std::string_view bytes, const RowSink& take, std::string*) {
  // The blank line that ends the tag section is what starts the bookmarks. A file without one
  // yields no rows and still counts as read.
  const std::vector<std::string_view> all = lines(withoutBom(bytes));
  size_t i = 0;
  while (i < all.size() && !trim(all[i]).empty()) ++i;  // the tag section
  for (; i < all.size(); ++i) {
    const std::string_view line = trim(all[i]);
    if (line.empty() || line.front() == '#') continue;
    SourceRow row;
    // `i` counts physical lines from 0, including the skipped ones, so this is the line number an
    // editor shows.
    row.line = static_cast<int>(i) + 1;
    const std::vector<std::string_view> fields = split(line, ';');
    // The fields are frequency, name, modulation, bandwidth and comma-separated tags. The count
    // must be exact, so a bare semicolon inside a name makes the row a problem row.
    if (fields.size() != 5) {
      row.problem = "not the 5 fields of a bookmark";
      take(std::move(row));
      continue;
    }
    setFrequency(&row, fields[0], 0);
    if (row.problem.empty() && utf8(trim(fields[1]), &row.comment, &row)) {
      // A semicolon would split the line, so the names carry kGqrxSemicolon in its place. It is
      // turned back only now, after the split.
      for (char32_t& c : row.comment)
        if (c == kGqrxSemicolon) c = U';';
    }
    if (row.problem.empty()) (void)utf8(trim(fields[2]), &row.radioMode, &row);
    row.receiverMode = ReceiverModeFromGqrx(trim(fields[2]));
    int bandwidth = 0;
    // A bandwidth that is not a whole number leaves the filter unset; the row stays usable.
    if (parseNumber(trim(fields[3]), &bandwidth)) row.filter = FilterForBandwidth(bandwidth);
    row.modesAreTags = true;
    row.nameMayBeMode = true;
    // gqrx writes "Untagged" for a bookmark without tags; --map may name it.
    for (std::string_view tag : split(fields[4], ',')) {
      std::u32string name;
      tag = trim(tag);
      // Empty tags, as in "a,,b", are dropped. After a tag that cannot be decoded the remaining
      // ones are skipped, since the row is refused anyway.
      if (tag.empty() || !row.problem.empty()) continue;
      if (utf8(tag, &name, &row)) row.modes.push_back(name);
    }
    take(std::move(row));
  }
  return true;
}

// ---- CHIRP ---------------------------------------------------------------------------

void setChirpFrequency(SourceRow* row, std::string_view text) {
  text = trim(text);
  // A number without a unit is in MHz: "145.500" becomes 145500000. With a suffix, "7074 kHz" is
  // cut to "7074" and scaled by 3 to 7074000.
  int scale = 6;
  if (text.size() >= 3 && ::strncasecmp(text.data() + text.size() - 3, "MHz", 3) == 0) {
    text = trim(text.substr(0, text.size() - 3));
  } else if (text.size() >= 3 && ::strncasecmp(text.data() + text.size() - 3, "kHz", 3) == 0) {
    text = trim(text.substr(0, text.size() - 3));
    scale = 3;
  }
  setFrequency(row, text, scale);
}

// The columns of CHIRP's CSV, found by name in its header.
struct ChirpColumns {
  // The number of header names, against which chirpRow measures each row.
  size_t count;
  int frequency, name, mode, comment;
  explicit ChirpColumns(const Columns& c)
      : count(c.names.size()),
        frequency(c.find("Frequency")),
        name(c.find("Name")),
        mode(c.find("Mode")),
        comment(c.find("Comment")) {}
};

SourceRow chirpRow(const CsvRow& r, const ChirpColumns& c) {
  SourceRow row;
  row.line = r.line;
  // This test comes before any column is read, because field() would silently give empty text for
  // the cells that are cut off.
  if (r.fields.size() < c.count) {
    row.problem = "fewer fields than the header";
    return row;
  }
  setChirpFrequency(&row, field(r, c.frequency));
  // Name becomes the comment, while the Comment column goes to modeOrComment, where it may turn
  // out to be a mode.
  if (row.problem.empty()) (void)utf8(trim(field(r, c.name)), &row.comment, &row);
  if (row.problem.empty()) (void)utf8(trim(field(r, c.comment)), &row.modeOrComment, &row);
  if (row.problem.empty()) (void)utf8(trim(field(r, c.mode)), &row.radioMode, &row);
  row.receiverMode = ReceiverModeFromChirp(trim(field(r, c.mode)));
  row.nameMayBeMode = true;
  return row;
}

bool readChirp(std::string_view bytes, const RowSink& take, std::string* error) {
  return readWithHeader<ChirpColumns>(
      bytes, "line 1: no Frequency column in the header", error,
      [&](const CsvRow& r, const ChirpColumns& c) {
        // A first field that starts with '#' marks a remark line, which is dropped without a
        // problem row. The header never gets here, since readWithHeader consumes it.
        const bool remark = !r.fields.empty() && !r.fields[0].empty() && r.fields[0][0] == '#';
        if (!remark) take(chirpRow(r, c));
      });
}

// ---- SDR++ ---------------------------------------------------------------------------

void readBookmarks(const JsonValue& bookmarks, const RowSink& take) {
  for (const auto& [name, b] : bookmarks.members) {
    SourceRow row;
    row.line = b.line;
    row.label = "bookmark \"" + name + "\"";
    const JsonValue* frequency = b.member("frequency");
    const JsonValue* bandwidth = b.member("bandwidth");
    const JsonValue* mode = b.member("mode");
    // The kinds are checked before `number` is read from any of the three. A bad bookmark becomes
    // a problem row and the loop goes on with the next one.
    if (b.kind != JsonValue::Kind::kObject || !frequency || !bandwidth || !mode ||
        frequency->kind != JsonValue::Kind::kNumber ||
        bandwidth->kind != JsonValue::Kind::kNumber || mode->kind != JsonValue::Kind::kNumber) {
      row.problem = "a bookmark without a number for frequency, bandwidth and mode";
      take(std::move(row));
      continue;
    }
    setFrequencyFromDouble(&row, frequency->number);
    if (row.problem.empty()) (void)utf8(name, &row.comment, &row);
    row.filter = FilterForBandwidth(bandwidth->number);
    const double m = mode->number;
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 5 stays 5, while 2.5, 16 and -3 all become -1.
    const int number = m >= 0 && m < 16 && m == std::trunc(m) ? static_cast<int>(m) : -1;
    row.receiverMode = ReceiverModeFromSdrpp(number);
    row.nameMayBeMode = true;
    // Widening char by char gives the right code points for ASCII names only.
    for (char c : SdrppModeName(number)) row.radioMode.push_back(static_cast<char32_t>(c));
    take(std::move(row));
  }
}

// An export ({"bookmarks": {...}}) or the whole frequency-manager configuration
// ({"lists": {"General": {"bookmarks": {...}}, ...}}).
bool readSdrpp(std::string_view bytes, const RowSink& take, std::string* error) {
  JsonValue root;
  if (!ParseJson(withoutBom(bytes), &root, error)) return false;
  // The export form is tried first. A "bookmarks" member that is not an object does not end the
  // search; "lists" is tried next.
  if (const JsonValue* b = root.member("bookmarks"); b && b->kind == JsonValue::Kind::kObject) {
    readBookmarks(*b, take);
    return true;
  }
  if (const JsonValue* lists = root.member("lists")) {
    // The bookmarks of all lists go to the same sink one list after another, and the list names
    // are not passed on. An empty "lists" is a valid file with no rows.
    for (const auto& [name, list] : lists->members) {
      if (const JsonValue* b = list.member("bookmarks")) readBookmarks(*b, take);
    }
    return true;
  }
  *error = "line 1: no \"bookmarks\" object";
  return false;
}

// ---- EiBi ----------------------------------------------------------------------------

enum EibiColumn { kKhz, kTime, kDays, kItu, kStation, kLanguage, kTarget, kEibiFields = 11 };

bool readEibi(std::string_view bytes, const RowSink& take, std::string*) {
  const std::vector<std::string_view> all = lines(bytes);
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string_view line = all[i];
    // The header is skipped on the first line only; a later line starting with "kHz" is read as a
    // row and fails on its frequency.
    if (trim(line).empty() || (i == 0 && startsWithNoCase(line, "kHz"))) continue;
    SourceRow row;
    row.line = static_cast<int>(i) + 1;
    row.repeatsExpected = true;
    const std::vector<std::string_view> fields = split(line, ';');
    if (fields.size() <= kTarget) {
      row.problem = "fewer than the 11 fields of a schedule row";
      take(std::move(row));
      continue;
    }
    setFrequency(&row, fields[kKhz], 3);
    // Every byte is a valid ISO-8859-1 character, so this decoding cannot fail and needs no
    // problem check.
    row.comment = DecodeLatin1(trim(fields[kStation]));
    std::u32string details;
    // The non-empty parts are joined by single blanks into a second comment line. Time
    // "0000-2400", no days, language "E" and target "Eu" give "0000-2400 E Eu".
    for (EibiColumn c : {kTime, kDays, kLanguage, kTarget}) {
      const std::string_view part = trim(fields[c]);
      if (part.empty()) continue;
      if (!details.empty()) details.push_back(U' ');
      details += DecodeLatin1(part);
    }
    if (!details.empty()) row.comment += U"\n" + details;
    row.cutToFit = true;
    // Special codes in the language column mark what is no broadcast: -CW Morse, -TY
    // teletype; the rest (and -EC, an empty carrier) are heard in AM.
    const std::string_view language = fields[kLanguage];
    row.receiverMode = language.find("-CW") != std::string_view::npos   ? kCw
                       : language.find("-TY") != std::string_view::npos ? kFsk
                                                                        : kAm;
    // Derived from the receiver mode just set, so the two cannot disagree. A language field
    // holding both codes counts as CW, because -CW is tested first.
    row.radioMode = row.receiverMode == kCw ? U"CW" : row.receiverMode == kFsk ? U"RTTY" : U"AM";
    take(std::move(row));
  }
  return true;
}

}  // namespace

// Works on digits rather than floating point, so no rounding occurs. "7074.0005" with scale 3
// reads 7074, appends the three digits 000 and gives 7074000; the 5 left over makes `whole` false.
std::optional<int64_t> ParseScaled(std::string_view text, int scale, bool* whole) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const size_t point = text.find('.');
  const std::string_view integral = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // A lone "." or sign has no digits and is refused, while "7." and ".5" pass. Eighteen digits
  // stay below the int64_t maximum of about 9.2e18, so the loops below cannot overflow. Leading
  // zeros count towards the limit.
  if ((integral.empty() && fraction.empty()) || integral.size() + static_cast<size_t>(scale) > 18) {
    return std::nullopt;
  }
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(integral) || !digits(fraction)) return std::nullopt;
  int64_t value = 0;
  for (char c : integral) value = value * 10 + (c - '0');
  *whole = true;
  for (int k = 0; k < scale; ++k) {
    // A fraction shorter than the scale is filled up with zeros.
    value = value * 10 + (static_cast<size_t>(k) < fraction.size() ? fraction[k] - '0' : 0);
  }
  // Digits past the scale are dropped; only a nonzero one counts as a loss, so "7.0740000" with
  // scale 6 is still whole.
  for (size_t k = static_cast<size_t>(scale); k < fraction.size(); ++k) {
    if (fraction[k] != '0') *whole = false;
  }
  return negative ? -value : value;
}

bool ReadSourceRows(Format format, std::string_view bytes, const RowSink& take,
                    std::string* error) {
  switch (format) {
    case Format::kGqrx:
      return readGqrx(bytes, take, error);
    case Format::kChirp:
      return readChirp(bytes, take, error);
    case Format::kSdrpp:
      return readSdrpp(bytes, take, error);
    case Format::kEibi:
      return readEibi(bytes, take, error);
    case Format::kCsv:
      break;
  }
  return readOurCsv(bytes, take, error);
}

bool ReadSourceRows(Format format, std::string_view bytes, std::vector<SourceRow>* rows,
                    std::string* error) {
  // Rows from an earlier call are discarded. When the call fails, the vector may hold the rows
  // read up to that point.
  rows->clear();
  return ReadSourceRows(
      format, bytes, [rows](SourceRow&& row) { rows->push_back(std::move(row)); }, error);
}

Format GuessFormat(std::string_view bytes) {
  // Only the first 200 bytes count, without a byte order mark or leading blanks. The tests below
  // look for fixed openings, and whatever matches none is taken for our CSV, including an empty
  // file.
  const std::string_view start = trim(withoutBom(bytes).substr(0, 200));
  if (start.starts_with("{")) return Format::kSdrpp;
  if (start.starts_with("# Tag name") || start.starts_with("# Frequency")) return Format::kGqrx;
  if (startsWithNoCase(start, "kHz:") || startsWithNoCase(start, "kHz;")) return Format::kEibi;
  if (start.starts_with("Location,")) return Format::kChirp;
  return Format::kCsv;
}

}  // namespace pr2250::dbtool
