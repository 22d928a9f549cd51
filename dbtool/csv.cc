// SPDX-License-Identifier: GPL-3.0-or-later
// The RFC 4180 reader and field quoting.
#include "dbtool/csv.h"

namespace pr2250::dbtool {

// Walks the text once with a single index, building one row per pass of the outer loop and one
// field per pass of the inner one. Rows finished before an error stay in `rows`.
bool ReadCsv(std::string_view text, std::vector<CsvRow>* rows, std::string* error) {
  rows->clear();
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    // A CR without LF is no line break and stays in the field.
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    CsvRow row;
    row.line = line;
    std::string field;
    bool endOfRow = false;
    while (!endOfRow) {
      if (i < text.size() && text[i] == '"') {
        // Kept because `line` moves on with breaks inside the quotes, while the error names the
        // line of the opening quote.
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            *error = "line " + std::to_string(opened) + ": a quoted field is not closed";
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field.push_back(text[i++]);
        }
      }
      while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
             !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        if (text[i] == '"') {
          *error = "line " + std::to_string(line) + ": a quote inside an unquoted field";
          return false;
        }
        field.push_back(text[i++]);
      }
      row.fields.push_back(std::move(field));
      field.clear();
      // After a comma another field always follows, so "a," gives two fields, the second empty. A
      // line break is left for the outer loop, which counts it.
      if (i < text.size() && text[i] == ',') {
        ++i;
      } else {
        endOfRow = true;
      }
    }
    rows->push_back(std::move(row));
  }
  return true;
}

// For example, 5" dish becomes "5"" dish".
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
