// SPDX-License-Identifier: GPL-3.0-or-later
// The four writers. Texts leave as UTF-8; a comment's first line names an entry where a
// format has a name.
#include "dbtool/export.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "dbtool/csv.h"
#include "dbtool/receiver_codes.h"
#include "dbtool/text.h"
#include "link/panel_data.h"
#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

// Turns the index and records of a DataSet into the text of one list format. The entries are first
// gathered in index order with their panel data decoded, and the writer for the format then builds
// the whole text in memory. Entries point into the set's records, so the set must stay alive and
// its record vector unchanged until the text is done.
struct Listed {
  IndexEntry entry;
  const FrequencyRecord* record;
  PanelData panel;
  std::string comment;  // CP437, CommentLength bytes (at most 80)

  std::string mode() const { return VisibleText(record->modeName()); }
  // The first line of the comment, or the mode when it is empty.
  std::string name() const {
    const std::string_view line = FirstLine(comment);
    return line.empty() ? mode() : VisibleText(line);
  }
};

std::vector<Listed> listed(const DataSet& set) {
  std::vector<Listed> out;
  out.reserve(static_cast<size_t>(set.index().count()));
  for (int i = 0; i < set.index().count(); ++i) {
    const IndexEntry e = set.entryAt(i);
    // An entry numbered outside the records read is left out, which keeps the element access below
    // in range.
    if (e.RecordNumber < 0 || static_cast<size_t>(e.RecordNumber) >= set.records().size()) {
      continue;
    }
    const FrequencyRecord& r = set.records()[static_cast<size_t>(e.RecordNumber)];
    // The stored length may exceed the text array, so it is capped before the bytes are copied.
    const size_t length = std::min<size_t>(r.CommentLength, kCommentCapacity);
    out.push_back({e, &r, decodePanelData(r.Panel),
                   std::string(reinterpret_cast<const char*>(r.CommentText.data()), length)});
  }
  return out;
}

// Replaces byte for byte, so the length stays the same. With ASCII in both `from` and `to`, UTF-8
// sequences stay whole, as their bytes are all 0x80 or above.
std::string replaced(std::string text, std::string_view from, char to) {
  for (char& c : text) {
    if (from.find(c) != std::string_view::npos) c = to;
  }
  return text;
}

// Code points in UTF-8 text: what Qt pads by.
size_t width(const std::string& utf8) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter such as é
  // adds 1.
  for (char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}
std::string padRight(std::string text, size_t to) {
  const size_t w = width(text);
  // Text already wider than the column is kept whole, never cut; the same holds for padLeft.
  if (w < to) text.append(to - w, ' ');
  return text;
}
std::string padLeft(const std::string& text, size_t to) {
  const size_t w = width(text);
  return w < to ? std::string(to - w, ' ') + text : text;
}

std::string csv(const std::vector<Listed>& entries) {
  std::string out = std::string(kCsvHeader) + "\r\n";
  for (const Listed& l : entries) {
    // The frequency comes from the panel data, while scan mark and record number come from the
    // index entry. The order must match kCsvHeader.
    out += std::to_string(l.panel.frequency) + ',' + CsvField(l.mode()) + ',' +
           CsvField(CommentText(l.comment)) + ',' + CodeText(ReceiverModeNames(), l.panel.mode) +
           ',' + CodeText(FilterNames(), l.panel.filter) + ',' + CodeText(AgcNames(), l.panel.agc) +
           ',' + std::to_string(l.panel.bfo) + ',' + std::to_string(l.record->ClassFlags) + ',' +
           std::to_string(l.entry.ScanMark) + ',' + std::to_string(l.entry.RecordNumber) + "\r\n";
  }
  return out;
}

// A gqrx tag without the separators of the bookmark line.
std::string gqrxTag(const std::string& name) { return replaced(name, ";,", '_'); }

// Whether two mode names are the same but for the case of their letters.
bool sameName(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether importing a peer's own mode name gives the entry's mode back by itself.
bool peerModeSaysIt(const Listed& l, const std::string& peerMode) {
  return sameName(peerMode, l.mode()) || sameName(CatalogueNameOfPeerMode(peerMode), l.mode());
}

// The tags of a later comment line "Tags: ...", as gqrx trims them.
std::vector<std::string> keptTags(const Listed& l) {
  std::vector<std::string> tags;
  const std::string text = CommentText(l.comment);
  const size_t line = text.find(std::string("\n") + std::string(kGqrxTagsLine));
  if (line == std::string::npos) return tags;
  const size_t start = line + 1 + kGqrxTagsLine.size();
  std::istringstream list(text.substr(start, text.find('\n', start) - start));
  for (std::string tag; std::getline(list, tag, ',');) {
    const size_t first = tag.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    tag = gqrxTag(tag.substr(first, tag.find_last_not_of(' ') + 1 - first));
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  return tags;
}

// The entry's gqrx tags: the kept ones, led by the mode unless one of them or the
// modulation already gives it back.
std::vector<std::string> gqrxTags(const Listed& l) {
  std::vector<std::string> tags = keptTags(l);
  const std::string mode = gqrxTag(l.mode());
  const bool given =
      std::any_of(tags.begin(), tags.end(), [&](const auto& t) { return sameName(t, mode); }) ||
      (!tags.empty() && peerModeSaysIt(l, GqrxModulation(l.panel.mode)));
  if (!given) tags.insert(tags.begin(), mode);
  return tags;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ",") + part;
  return out;
}

// A bookmark's name without the field separator it must not hold.
std::string gqrxName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == ';') {
      platform::appendUtf8(out, kGqrxSemicolon);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string gqrx(const std::vector<Listed>& entries) {
  std::set<std::string> tags;
  for (const Listed& l : entries) {
    for (const std::string& tag : gqrxTags(l)) tags.insert(tag);
  }
  std::string out = padRight("# Tag name", 20) + "; " + " color\n";
  for (const std::string& tag : tags) out += padRight(tag, 20) + "; #c0c0c0\n";
  out += "\n";
  out += padRight("# Frequency", 12) + "; " + padRight("Name", 25) + "; " +
         padRight("Modulation", 20) + "; " + padLeft("Bandwidth", 10) + "; Tags\n";
  for (const Listed& l : entries) {
    out += padLeft(std::to_string(l.panel.frequency), 12) + "; " +
           padRight(gqrxName(l.name()), 25) + "; " + padRight(GqrxModulation(l.panel.mode), 20) +
           "; " + padLeft(std::to_string(FilterBandwidth(l.panel.filter)), 10) + "; " +
           joined(gqrxTags(l)) + "\n";
  }
  return out;
}

std::string megahertz(int32_t hertz) {
  // Widened before negating, since the lowest int32_t has no positive counterpart.
  const int64_t magnitude = hertz < 0 ? -static_cast<int64_t>(hertz) : hertz;
  char buffer[32];
  // Whole and fractional parts are integers, so no digit is lost to rounding: 14235670 gives
  // 14.235670 and 50 gives 0.000050. The sign is printed apart because a value such as -500000 has
  // a whole part of 0.
  std::snprintf(buffer, sizeof buffer, "%s%lld.%06lld", hertz < 0 ? "-" : "",
                static_cast<long long>(magnitude / 1000000),
                static_cast<long long>(magnitude % 1000000));
  return buffer;
}

// CHIRP's Comment: the comment's lines after the first (which is the Name), below our
// mark of the mode where the Mode column does not give it back.
std::string chirpComment(const Listed& l) {
  const std::string text = CommentText(l.comment);
  const size_t end = text.find('\n');
  const std::string rest = end == std::string::npos ? "" : text.substr(end + 1);
  if (peerModeSaysIt(l, ChirpMode(l.panel.mode))) return rest;
  return rest.empty() ? l.mode() : l.mode() + "\n" + rest;
}

std::string chirp(const std::vector<Listed>& entries) {
  std::string out =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
  int location = 1;
  for (const Listed& l : entries) {
    out += std::to_string(location++) + ',' + CsvField(l.name()) + ',' +
           megahertz(l.panel.frequency) + ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone," +
           ChirpMode(l.panel.mode) + ",5.00,,50W," + CsvField(chirpComment(l)) + ",,,,\r\n";
  }
  return out;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters without
    // this cast.
    const auto u = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::string sdrpp(const std::vector<Listed>& entries) {
  // Names are the keys, so they must differ; SDR++ writes them in key order.
  std::map<std::string, const Listed*> named;
  for (const Listed& l : entries) {
    std::string name = l.name();
    // Each try starts from the plain name, so three entries called Sked become "Sked", "Sked (2)"
    // and "Sked (3)", in index order.
    for (int n = 2; named.count(name) != 0; ++n) name = l.name() + " (" + std::to_string(n) + ")";
    named.emplace(name, &l);
  }
  std::string out = "{\"bookmarks\":{";
  bool first = true;
  for (const auto& [name, l] : named) {
    if (!first) out.push_back(',');
    first = false;
    // Bandwidth and frequency are whole numbers given a ".0" to be written as decimals; the mode
    // stays an integer.
    out += jsonString(name) +
           ":{\"bandwidth\":" + std::to_string(FilterBandwidth(l->panel.filter)) +
           ".0,\"frequency\":" + std::to_string(l->panel.frequency) +
           ".0,\"mode\":" + std::to_string(SdrppMode(l->panel.mode)) + "}";
  }
  return out + "}}\n";
}

}  // namespace

std::string ExportList(const DataSet& set, Format format) {
  const std::vector<Listed> entries = listed(set);
  switch (format) {
    case Format::kGqrx:
      return gqrx(entries);
    case Format::kChirp:
      return chirp(entries);
    case Format::kSdrpp:
      return sdrpp(entries);
    case Format::kCsv:
    // kEibi has no writer of its own here and shares the CSV one.
    case Format::kEibi:
      break;
  }
  return csv(entries);
}

}  // namespace pr2250::dbtool
