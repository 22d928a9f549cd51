// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the readers of the list files pr2250rc-db imports: any bytes, read as each
// format, must give rows without a crash, every row with a line inside the file, and
// any text they report must come out of TerminalSafe free of control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dbtool/source_rows.h"
#include "dbtool/text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : bytes) lines += c == '\n';
  using pr2250::dbtool::Format;
  for (Format format :
       {Format::kCsv, Format::kGqrx, Format::kChirp, Format::kSdrpp, Format::kEibi}) {
    std::vector<pr2250::dbtool::SourceRow> rows;
    std::string error;
    if (!pr2250::dbtool::ReadSourceRows(format, bytes, &rows, &error)) continue;
    for (const auto& row : rows) {
      check(row.line >= 1 && static_cast<size_t>(row.line) <= lines);
      for (char c : pr2250::dbtool::TerminalSafe(row.problem, platform::TextCharset::kAscii)) {
        check(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F);
      }
    }
  }
  for (char c : pr2250::dbtool::TerminalSafe(bytes, platform::TextCharset::kAscii)) {
    check(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F);
  }
  (void)pr2250::dbtool::GuessFormat(bytes);
  return 0;
}
