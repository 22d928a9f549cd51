// SPDX-License-Identifier: GPL-3.0-or-later
// Reading comments for display, with a failed read shown as a blank comment.
#include "database_window/comment_cache.h"

#include <algorithm>
#include <optional>

#include "database/frequency_record_file.h"

namespace pr2250 {

// Splits a comment into lines that are views of the caller's text, and keeps comment texts by
// record number, so that a record is read at most once until the map is emptied. An empty comment
// still gives one empty line.
std::vector<std::string_view> CommentLines(std::string_view comment) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t p = 0; p <= comment.size(); ++p) {
    if (p < comment.size() && comment[p] != '\r' && comment[p] != '\n') continue;
    lines.push_back(comment.substr(start, p - start));
    // The second character of a CR LF pair is skipped: in "a\r\nb" p moves from 1 to 2 and start
    // becomes 3, so the pair makes one break.
    if (p + 1 < comment.size() && comment[p] == '\r' && comment[p + 1] == '\n') ++p;
    start = p + 1;
  }
  return lines;
}

const std::string& CommentCache::comment(int16_t recordNumber) {
  if (auto it = comments_.find(recordNumber); it != comments_.end()) return it->second;
  if (comments_.size() >= kCapacity) comments_.clear();
  std::string text;
  if (db_.RecordFile != nullptr) {
    ++reads_;
    if (const std::optional<FrequencyRecord> record = db_.RecordFile->tryReadRecord(recordNumber)) {
      const size_t length = std::min<size_t>(record->CommentLength, kCommentCapacity);
      text.assign(record->CommentText.begin(), record->CommentText.begin() + length);
    }
  }
  // A failed read is stored too, as an empty text, and is not tried again until the cache is
  // emptied.
  return comments_.emplace(recordNumber, std::move(text)).first->second;
}

}  // namespace pr2250
