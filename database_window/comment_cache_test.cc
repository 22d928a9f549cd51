// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting comments into the lines the memo shows.
#include "database_window/comment_cache.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

// Runs the line splitter over a table of texts with their expected lines, then looks up a comment
// in a database without a record file, where the text must be empty and the read count must stay
// zero.
TEST(CommentLinesTest, SplitsAtCrLfALoneCrOrALoneLf) {
  const struct {
    std::string comment;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"", {""}},
      {"one line", {"one line"}},
      {"first\r\nsecond", {"first", "second"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"ends\r\n", {"ends", ""}},
      {"\r\n\r\nthird", {"", "", "third"}},
  };
  // The lines returned are views of c.comment, which the table keeps alive during the comparison.
  for (const auto& c : cases) EXPECT_EQ(CommentLines(c.comment), c.lines) << c.comment;
}

TEST(CommentCacheTest, WithoutARecordFileEveryCommentIsBlankAndNothingIsRead) {
  const OpenDatabase db;
  CommentCache cache(db);
  EXPECT_EQ(cache.comment(3), "");
  EXPECT_EQ(cache.reads(), 0u);
}

}  // namespace
}  // namespace pr2250
