// SPDX-License-Identifier: GPL-3.0-or-later
// HeardPages: the heard log's rows by place, newest first, read a page at a time as the
// HEARD window's list shows them, and read again when the log changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "heard/heard_db.h"

namespace pr2250 {

class HeardPages {
 public:
  static constexpr int kPageRows = 64;

  // `db` is borrowed and must outlive the pages; null: a log that is not there.
  explicit HeardPages(HeardDb* db);

  int count() const { return count_; }
  // The row at `place` (0 the newest); none outside 0..count-1 or when it cannot be read
  // (error() then says why).
  const HeardRow* rowAt(int place);
  // Counts the rows again and forgets the pages read, when the log changed since the last
  // look (always the first time); true when it did.
  bool refresh();
  // Forgets the pages and counts again, whatever changed.
  void reload();
  const std::string& error() const { return error_; }

 private:
  HeardDb* db_;
  int64_t version_ = -1;
  int count_ = 0;
  struct Page {
    int first = -1;  // the place of rows[0]; -1 for none
    std::vector<HeardRow> rows;
  };
  // The two pages read last: a list whose lines straddle two pages reads each once.
  Page pages_[2];
  std::string error_;
};

}  // namespace pr2250
