// SPDX-License-Identifier: GPL-3.0-or-later
// Comma-separated text as RFC 4180 has it: fields in double quotes may hold the
// separator, line breaks and doubled quotes. Used for our CSV and CHIRP's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pr2250::dbtool {

struct CsvRow {
  int line = 0;  // the line the row starts on, from 1
  // Views into the text, or into the reader's own bytes for a field whose quotes had to be
  // undone; they hold while the row is handed over.
  std::vector<std::string_view> fields;
};

// Hands the rows of `text` to `eachRow` in order, the header first: empty lines are
// skipped, CR LF and LF both end a row. The row handed over is reused for the next one.
// Returns false with `error` ("line 7: ...") when a quoted field is not closed or a
// quote stands inside an unquoted field, and as soon as `eachRow` returns false (having
// set `error`).
[[nodiscard]] bool ReadCsv(std::string_view text, const std::function<bool(const CsvRow&)>& eachRow,
                           std::string* error);

// A field as written: in quotes, with quotes doubled, when it holds a comma, a quote or
// a line break; as it is otherwise.
std::string CsvField(std::string_view text);

}  // namespace pr2250::dbtool
