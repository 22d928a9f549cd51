// SPDX-License-Identifier: GPL-3.0-or-later
// The comments of records on show, read from LISTFREQ.HRD the first time one is shown
// and kept by record number, so that redrawing a list page reads nothing. A record that
// cannot be read shows a blank comment: showing it is worth no run-time I/O error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/open_database.h"

namespace pr2250 {

// The lines of a comment as the memo shows them: split at CR LF, a lone CR or a lone LF.
std::vector<std::string_view> CommentLines(std::string_view comment);

class CommentCache {
 public:
  // `db` is the database whose records' comments are read; borrowed, it must outlive the
  // cache.
  explicit CommentCache(const OpenDatabase& db) : db_(db) {}

  // More than any screen shows at once; when it is full it starts again empty.
  static constexpr size_t kCapacity = 512;

  // The comment text (CommentLength bytes, at most 80) of record `recordNumber` of the
  // database's RecordFile; empty when there is no record file or the record cannot be read. The
  // reference is valid until the next call or clear().
  const std::string& comment(int16_t recordNumber);
  // Forgets every comment: a saved record may have a new one.
  void clear() { comments_.clear(); }
  // How many records were read from the file; for tests.
  size_t reads() const { return reads_; }

 private:
  const OpenDatabase& db_;
  std::unordered_map<int16_t, std::string> comments_;
  size_t reads_ = 0;
};

}  // namespace pr2250
