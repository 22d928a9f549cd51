// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of heard rows the HEARD window's list reads.
#include "heard_window/heard_pages.h"

#include <algorithm>
#include <climits>

namespace pr2250 {

// Turns a place in the list into a row, reading a page of the log when neither of the two kept
// pages holds it. refresh() watches the database's data version and calls reload() when it moved,
// which drops both pages and counts the rows anew. rowAt() checks places against that count and
// hands it to newestRows(), which uses it to read the older half from its end.
HeardPages::HeardPages(HeardDb* db) : db_(db) {}

bool HeardPages::refresh() {
  if (db_ == nullptr) return false;
  const int64_t version = db_->dataVersion();
  // A negative version means it could not be read, so the rows are counted again.
  if (version == version_ && version >= 0) return false;
  version_ = version;
  reload();
  return true;
}

void HeardPages::reload() {
  pages_[0] = {};
  pages_[1] = {};
  if (db_ == nullptr) return;
  int64_t count = 0;
  if (!db_->countRows(&count)) {
    error_ = db_->lastError();
    return;
  }
  error_.clear();
  count_ = static_cast<int>(std::min<int64_t>(count, INT_MAX));
}

const HeardRow* HeardPages::rowAt(int place) {
  if (db_ == nullptr || place < 0 || place >= count_) return nullptr;
  // Place 130 is in the page that starts at 128, at index 2.
  const int first = place / kPageRows * kPageRows;
  const auto rowIn = [&](const Page& page) -> const HeardRow* {
    const size_t at = static_cast<size_t>(place - first);
    return at < page.rows.size() ? &page.rows[at] : nullptr;
  };
  for (const Page& page : pages_) {
    if (page.first == first) return rowIn(page);
  }
  Page read{first, {}};
  if (!db_->newestRows(first, kPageRows, &read.rows, count_)) {
    error_ = db_->lastError();
    return nullptr;
  }
  // The older page is dropped here, so a pointer rowAt() gave into it ends; one into the newer
  // page lasts one more read.
  pages_[1] = std::move(pages_[0]);
  pages_[0] = std::move(read);
  return rowIn(pages_[0]);
}

}  // namespace pr2250
