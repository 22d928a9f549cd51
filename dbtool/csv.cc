// SPDX-License-Identifier: GPL-3.0-or-later
// The RFC 4180 reader and field quoting.
#include "dbtool/csv.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pr2250::dbtool {

namespace {

// The bytes an unquoted field is looked at more closely for: all others are just its text.
constexpr std::array<bool, 256> kMayEndField = [] {
  std::array<bool, 256> may{};
  for (const char c : {',', '"', '\r', '\n'}) may[static_cast<uint8_t>(c)] = true;
  return may;
}();

bool endsRow(std::string_view text, size_t i) {
  return text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

// The fields of one row as they are read: a field that is one run of the text stays a
// view into it; one made of several (a doubled quote, text after the closing quote) is
// joined in `joined`, whose views are set once the row is whole, as it may move meanwhile.
class FieldsOfRow {
 public:
  explicit FieldsOfRow(std::vector<std::string_view>* fields) : fields_(fields) {}

  void start() {
    fields_->clear();
    joined_.clear();
    joinedFields_.clear();
  }
  void beginField() {
    fields_->emplace_back();
    pieces_ = 0;
  }
  void add(std::string_view piece) {
    if (piece.empty()) return;
    std::string_view& field = fields_->back();
    if (pieces_++ == 0) {
      field = piece;
      return;
    }
    if (pieces_ == 2) {
      joinedFields_.push_back({fields_->size() - 1, joined_.size(), 0});
      joined_.append(field);
    }
    joined_.append(piece);
    joinedFields_.back().size = joined_.size() - joinedFields_.back().offset;
  }
  void finish() {
    for (const Joined& j : joinedFields_) {
      (*fields_)[j.field] = std::string_view(joined_).substr(j.offset, j.size);
    }
  }

 private:
  struct Joined {
    size_t field;
    size_t offset;
    size_t size;
  };
  std::vector<std::string_view>* fields_;
  std::string joined_;
  std::vector<Joined> joinedFields_;
  int pieces_ = 0;
};

}  // namespace

bool ReadCsv(std::string_view text, const std::function<bool(const CsvRow&)>& eachRow,
             std::string* error) {
  CsvRow row;
  FieldsOfRow fields(&row.fields);
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    if (endsRow(text, i)) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    row.line = line;
    fields.start();
    bool endOfRow = false;
    while (!endOfRow) {
      fields.beginField();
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
          i = quote + 1;
          if (i >= text.size() || text[i] != '"') {
            fields.add(run);
            break;
          }
          fields.add(text.substr(quote - run.size(), run.size() + 1));  // the run and one quote
          ++i;
        }
      }
      const size_t start = i;
      for (;; ++i) {
        while (i < text.size() && !kMayEndField[static_cast<uint8_t>(text[i])]) ++i;
        if (i == text.size() || text[i] == ',' || endsRow(text, i)) break;
        if (text[i] == '"') {
          *error = "line " + std::to_string(line) + ": a quote inside an unquoted field";
          return false;
        }
        // A CR without its LF is part of the field.
      }
      fields.add(text.substr(start, i - start));
      if (i < text.size() && text[i] == ',') {
        ++i;
      } else {
        endOfRow = true;
      }
    }
    fields.finish();
    if (!eachRow(row)) return false;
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
