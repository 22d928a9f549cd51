// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log's table, CSV and JSON, and its summary.
#include "dbtool/heard_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "dbtool/csv.h"
#include "dbtool/text.h"

namespace pr2250::dbtool {
namespace {

// Turns heard-log rows into printable text, either hold by hold or summed per frequency and mode.
// SummarizeHeard folds rows into totals that FormatHeardSummary prints, while FormatHeardRows
// takes the rows as they are. Both formatters return early for JSON and CSV and fall through to
// the aligned table. Table and CSV text passes through TerminalSafe, whereas JSON keeps the stored
// text and leaves escaping to the JSON library. Nothing is kept between calls, so the result
// depends on the arguments alone.
constexpr int64_t kHourMs = 3'600'000;

// Not-a-number and infinity give a bare "0" without decimals. That test comes first because a NaN
// compares false with both limits and would pass the clamp. The limits bound the length: with
// three decimals the longest text is "-1000000000.000", well inside the buffer.
std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::clamp(value, -1e9, 1e9));
  return text;
}

std::string seconds(int64_t ms) { return fixed(static_cast<double>(ms) / 1000.0, 1); }

// "14235.670": kHz to the hertz.
std::string kiloHertz(int32_t hertz) {
  char text[32];
  // Widened before llabs, since the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t hz = hertz;
  // The sign is printed apart from the digits because the whole part can be zero: -500 Hz gives
  // "-0.500", where -500 / 1000 alone would lose the minus.
  std::snprintf(text, sizeof text, "%s%lld.%03lld", hz < 0 ? "-" : "",
                static_cast<long long>(std::llabs(hz) / 1000),
                static_cast<long long>(std::llabs(hz) % 1000));
  return text;
}

// Whole seconds: the table's times; the CSV and JSON keep the file's milliseconds.
std::string isoSeconds(int64_t utcMs) {
  // The first 19 characters reach to the seconds, as in "2027-01-04T03:15:00". The fraction is cut
  // off, not rounded.
  std::string text = isoUtc(utcMs);
  return text.substr(0, 19) + "Z";
}

// Width is counted in bytes. Text already at or over the width comes back whole, so a long value
// shifts the rest of its line and is never cut.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string leftPadded(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The mode column is as wide as the widest mode shown, so that a mode of up to
// the catalogue's 20 characters does not push the columns after it out of line.
template <typename Rows>
size_t modeWidth(const Rows& rows, platform::TextCharset charset) {
  // Measured after TerminalSafe, because escaping lengthens text: an ESC byte is printed as the
  // four characters \x1B. Heading and rows must be padded with this same width.
  size_t width = 8;
  for (const auto& row : rows) width = std::max(width, TerminalSafe(row.mode, charset).size());
  return width;
}

// A finished hold shows nothing unless it was locked out. Any other state is shown as stored, and
// the lock-out is then not mentioned.
std::string stateText(const HeardRow& row) {
  if (row.state == "done") return row.lockedOut ? "locked out" : "";
  return row.state;
}

// An absent recording or folder becomes null, which keeps it distinct from an empty name. Levels
// that are not finite become 0, as JSON has no number for them. The object sorts its keys by name,
// so the order written here is not the order printed.
nlohmann::json jsonOf(const HeardRow& row) {
  return {{"id", row.id},
          {"start_utc", isoUtc(row.startUtcMs)},
          {"end_utc", isoUtc(row.endUtcMs)},
          {"seconds", static_cast<double>(row.endUtcMs - row.startUtcMs) / 1000.0},
          {"frequency_hz", row.frequencyHz},
          {"mode", row.mode},
          {"comment", row.comment},
          {"peak_db", std::isfinite(row.peakDb) ? row.peakDb : 0},
          {"mean_db", std::isfinite(row.meanDb) ? row.meanDb : 0},
          {"floor_db", std::isfinite(row.floorDb) ? row.floorDb : 0},
          {"recording", row.recording ? nlohmann::json(*row.recording) : nlohmann::json()},
          {"locked_out", row.lockedOut},
          {"state", row.state},
          {"ended", row.ended},
          {"recording_folder",
           row.recordingFolder ? nlohmann::json(*row.recordingFolder) : nlohmann::json()},
          {"recording_removed", row.recordingRemoved}};
}

std::string dumped(const nlohmann::json& json) {
  // Text another program stored need not be UTF-8: its broken bytes become U+FFFD.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

// Joins neighbouring hours into runs, without wrapping at midnight: hours 0, 1, 2, 5 and 23 give
// "00-02 05 23". No hours at all give an empty string.
std::string HoursText(const std::array<bool, 24>& hours) {
  std::string text;
  for (int h = 0; h < 24; ++h) {
    if (!hours[static_cast<size_t>(h)]) continue;
    int last = h;
    while (last + 1 < 24 && hours[static_cast<size_t>(last + 1)]) ++last;
    char run[16];
    if (last == h) {
      std::snprintf(run, sizeof run, "%02d", h);
    } else {
      std::snprintf(run, sizeof run, "%02d-%02d", h, last);
    }
    if (!text.empty()) text += ' ';
    text += run;
    // Resumes after the run; the loop's own increment then steps to the hour that ended it.
    h = last;
  }
  return text;
}

// Rows may come in any order, since the first and last times are found by comparison. The map's
// key sorts the result by frequency, then by mode.
std::vector<HeardSummary> SummarizeHeard(const std::vector<HeardRow>& rows) {
  std::map<std::pair<int32_t, std::string>, HeardSummary> byEntry;
  for (const HeardRow& row : rows) {
    HeardSummary& s = byEntry[{row.frequencyHz, row.mode}];
    // A new map entry has zero holds. The times must be taken from its first row, because the
    // default firstUtcMs of 0 would win the later std::min against any time after 1970.
    if (s.holds == 0) {
      s.frequencyHz = row.frequencyHz;
      s.mode = row.mode;
      s.firstUtcMs = row.startUtcMs;
      s.lastUtcMs = row.endUtcMs;
    }
    ++s.holds;
    s.heardMs += row.endUtcMs - row.startUtcMs;
    s.firstUtcMs = std::min(s.firstUtcMs, row.startUtcMs);
    s.lastUtcMs = std::max(s.lastUtcMs, row.endUtcMs);
    // Every hour the hold touched; a day or more touches them all.
    const int64_t firstHour = row.startUtcMs / kHourMs - (row.startUtcMs % kHourMs < 0 ? 1 : 0);
    // Division rounds toward zero, so a time before 1970 with a remainder needs one hour less: -1
    // ms belongs to hour -1, not 0. The last hour is included, so a hold from 03:59:00 to 04:00:30
    // marks hours 3 and 4.
    const int64_t lastHour = row.endUtcMs / kHourMs - (row.endUtcMs % kHourMs < 0 ? 1 : 0);
    // Stopping after 24 steps bounds the work for a very long hold. The doubled remainder keeps
    // the array index in 0..23 for negative hours too: -1 becomes 23.
    for (int64_t h = firstHour; h <= lastHour && h < firstHour + 24; ++h)
      s.hours[static_cast<size_t>(((h % 24) + 24) % 24)] = true;
  }
  std::vector<HeardSummary> out;
  out.reserve(byEntry.size());
  for (auto& [key, s] : byEntry) out.push_back(std::move(s));
  return out;
}

// With no rows, JSON gives an empty array and the other two formats give their heading alone.
std::string FormatHeardRows(const std::vector<HeardRow>& rows, HeardFormat format,
                            platform::TextCharset charset) {
  std::string out;
  if (format == HeardFormat::kJson) {
    nlohmann::json all = nlohmann::json::array();
    for (const HeardRow& row : rows) all.push_back(jsonOf(row));
    return dumped(all);
  }
  if (format == HeardFormat::kCsv) {
    out =
        "start_utc,end_utc,seconds,frequency_hz,mode,comment,peak_db,mean_db,floor_db,"
        "recording,locked_out,state,ended,recording_folder,recording_removed\r\n";
    for (const HeardRow& row : rows) {
      // The fields must follow the heading's order. TerminalSafe runs before CsvField, so that
      // quoting is decided on the text actually written. An absent recording or folder becomes an
      // empty field.
      out += isoUtc(row.startUtcMs) + ',' + isoUtc(row.endUtcMs) + ',' +
             fixed(static_cast<double>(row.endUtcMs - row.startUtcMs) / 1000.0, 3) + ',' +
             std::to_string(row.frequencyHz) + ',' + CsvField(TerminalSafe(row.mode, charset)) +
             ',' + CsvField(TerminalSafe(row.comment, charset)) + ',' + fixed(row.peakDb, 1) + ',' +
             fixed(row.meanDb, 1) + ',' + fixed(row.floorDb, 1) + ',' +
             CsvField(TerminalSafe(row.recording.value_or(""), charset)) + ',' +
             (row.lockedOut ? "1" : "0") + ',' + CsvField(TerminalSafe(row.state, charset)) + ',' +
             CsvField(TerminalSafe(row.ended, charset)) + ',' +
             CsvField(TerminalSafe(row.recordingFolder.value_or(""), charset)) + ',' +
             (row.recordingRemoved ? "1" : "0") + "\r\n";
    }
    return out;
  }
  const size_t width = modeWidth(rows, charset);
  out = "START (UTC)            SECONDS      kHz  " + padded("MODE", width) +
        "  PEAK  MEAN  FLOOR  COMMENT\n";
  for (const HeardRow& row : rows) {
    std::string line =
        isoSeconds(row.startUtcMs) + "  " + leftPadded(seconds(row.endUtcMs - row.startUtcMs), 7) +
        "  " + leftPadded(kiloHertz(row.frequencyHz), 9) + "  " +
        padded(TerminalSafe(row.mode, charset), width) + leftPadded(fixed(row.peakDb, 1), 6) +
        leftPadded(fixed(row.meanDb, 1), 6) + leftPadded(fixed(row.floorDb, 1), 7) + "  " +
        TerminalSafe(row.comment, charset);
    const std::string state = stateText(row);
    if (!state.empty()) line += " [" + TerminalSafe(state, charset) + "]";
    // The recording stands in angle brackets after the comment and is still named once its file is
    // gone, then with ", removed" added.
    if (row.recording)
      line += " <" + TerminalSafe(*row.recording, charset) +
              (row.recordingRemoved ? ", removed>" : ">");
    out += line + "\n";
  }
  return out;
}

std::string FormatHeardSummary(const std::vector<HeardSummary>& summary, HeardFormat format,
                               platform::TextCharset charset) {
  if (format == HeardFormat::kJson) {
    nlohmann::json all = nlohmann::json::array();
    for (const HeardSummary& s : summary) {
      // JSON lists the hours as separate numbers, such as 3, 4, 14, where CSV and the table join
      // them as "03-04 14".
      nlohmann::json hours = nlohmann::json::array();
      for (int h = 0; h < 24; ++h)
        if (s.hours[static_cast<size_t>(h)]) hours.push_back(h);
      all.push_back({{"frequency_hz", s.frequencyHz},
                     {"mode", s.mode},
                     {"holds", s.holds},
                     {"seconds", static_cast<double>(s.heardMs) / 1000.0},
                     {"first_utc", isoUtc(s.firstUtcMs)},
                     {"last_utc", isoUtc(s.lastUtcMs)},
                     {"hours_utc", hours}});
    }
    return dumped(all);
  }
  std::string out;
  if (format == HeardFormat::kCsv) {
    out = "frequency_hz,mode,holds,seconds,first_utc,last_utc,hours_utc\r\n";
    for (const HeardSummary& s : summary) {
      out += std::to_string(s.frequencyHz) + ',' + CsvField(TerminalSafe(s.mode, charset)) + ',' +
             std::to_string(s.holds) + ',' + fixed(static_cast<double>(s.heardMs) / 1000.0, 3) +
             ',' + isoUtc(s.firstUtcMs) + ',' + isoUtc(s.lastUtcMs) + ',' +
             CsvField(HoursText(s.hours)) + "\r\n";
    }
    return out;
  }
  const size_t width = modeWidth(summary, charset);
  out = "      kHz  " + padded("MODE", width) +
        "  HOLDS   HEARD s  FIRST (UTC)           LAST (UTC)            HOURS (UTC)\n";
  for (const HeardSummary& s : summary) {
    // The column widths here repeat the spacing of the heading above, so the two must be changed
    // together.
    out += leftPadded(kiloHertz(s.frequencyHz), 9) + "  " +
           padded(TerminalSafe(s.mode, charset), width) + leftPadded(std::to_string(s.holds), 7) +
           "  " + leftPadded(seconds(s.heardMs), 8) + "  " + isoSeconds(s.firstUtcMs) + "  " +
           isoSeconds(s.lastUtcMs) + "  " + HoursText(s.hours) + "\n";
  }
  return out;
}

}  // namespace pr2250::dbtool
