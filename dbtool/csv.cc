// SPDX-License-Identifier: GPL-3.0-or-later
// The RFC 4180 reader and field quoting.
#include "dbtool/csv.h"

#include <algorithm>

namespace pr2250::dbtool {

namespace {

bool endsRow(std::string_view text, size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

}  // namespace

bool ReadCsv(std::string_view text, const std::function<bool(const CsvRow&)>& eachRow,
             std::string* error) {
  CsvRow row;
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    if (endsRow(text, i)) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    row.line = line;
    size_t fields = 0;
    bool endOfRow = false;
    while (!endOfRow) {
      // The fields' strings stay from row to row, and so does the room they took.
      if (fields == row.fields.size()) row.fields.emplace_back();
      std::string& field = row.fields[fields++];
      field.clear();
      if (i < text.size() && text[i] == '"') {
        const int opened = line;
        ++i;
        // Up to each quote at once: a doubled one stands for itself, a single one ends it.
        for (;;) {
          const size_t quote = text.find('"', i);
          if (quote == std::string_view::npos) {
            *error = "line " + std::to_string(opened) + ": a quoted field is not closed";
            return false;
          }
          const std::string_view run = text.substr(i, quote - i);
          line += static_cast<int>(std::count(run.begin(), run.end(), '\n'));
          field.append(run);
          i = quote + 1;
          if (i >= text.size() || text[i] != '"') break;
          field.push_back('"');
          ++i;
        }
      }
      const size_t start = i;
      while (i < text.size() && text[i] != ',' && !endsRow(text, i)) {
        if (text[i] == '"') {
          *error = "line " + std::to_string(line) + ": a quote inside an unquoted field";
          return false;
        }
        ++i;
      }
      field.append(text.substr(start, i - start));
      if (i < text.size() && text[i] == ',') {
        ++i;
      } else {
        endOfRow = true;
      }
    }
    row.fields.resize(fields);
    if (!eachRow(row)) return false;
  }
  return true;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace pr2250::dbtool
