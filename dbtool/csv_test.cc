// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader's rows: fields as written, quotes undone, line numbers of rows and faults.
#include "dbtool/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pr2250::dbtool {
namespace {

// Each row as "line:field|field|...", or the error.
std::vector<std::string> rowsOf(std::string_view text) {
  // The fields are copied into strings inside the callback, since the views in a row hold only
  // while it is handed over.
  std::vector<std::string> rows;
  std::string error;
  const bool ok = ReadCsv(
      text,
      [&](const CsvRow& row) {
        std::string out = std::to_string(row.line) + ":";
        for (size_t i = 0; i < row.fields.size(); ++i) {
          out += (i ? "|" : "") + std::string(row.fields[i]);
        }
        rows.push_back(out);
        // The callback never stops the reading, so a false result means a fault in the text and
        // `error` is set.
        return true;
      },
      &error);
  // Rows before the fault were already handed over, so they stay in the list with the error last.
  if (!ok) rows.push_back(error);
  return rows;
}

struct CsvCase {
  std::string text;
  std::vector<std::string> rows;
};

TEST(CsvTest, RowsAreReadAsWritten) {
  // In the row with "a""b"c the first field is joined from three pieces (a", b and c), while d" is
  // a single run. An unclosed quote is reported at its opening line, 2; a stray quote at its own
  // line, 3 after the break inside the field.
  const std::vector<CsvCase> cases = {
      {"a,b,c\r\n1,,3\n", {"1:a|b|c", "2:1||3"}},
      {"\n\r\nx\n", {"3:x"}},
      {"a\rb,c\r", {"1:a\rb|c\r"}},
      {"\"a,b\",\"\"", {"1:a,b|"}},
      {"\"say \"\"hi\"\"\",x", {"1:say \"hi\"|x"}},
      {"\"\"\"\"", {"1:\""}},
      {"\"ab\"cd,e", {"1:abcd|e"}},
      {"\"two\nlines\",x\ny", {"1:two\nlines|x", "3:y"}},
      {"\"a\"\"b\"c,\"d\"\"\",e\n", {"1:a\"bc|d\"|e"}},
      {"a,", {"1:a|"}},
      {"x\n\"open\nstill", {"1:x", "line 2: a quoted field is not closed"}},
      {"ok\n\"a\nb\"c\"d", {"1:ok", "line 3: a quote inside an unquoted field"}},
      {"a\"b", {"line 1: a quote inside an unquoted field"}},
  };
  for (const CsvCase& c : cases) EXPECT_EQ(rowsOf(c.text), c.rows) << c.text;
}

}  // namespace
}  // namespace pr2250::dbtool
