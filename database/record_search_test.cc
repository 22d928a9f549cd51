// SPDX-License-Identifier: GPL-3.0-or-later
// The find query's kinds, the CP437 fold, the nearest entry and the text walk.
#include "database/record_search.h"

#include <gtest/gtest.h>

#include "database/frequency_index.h"

namespace pr2250 {
namespace {

// The rows cover rounding at the fourth decimal (0.0105 kHz is 10.5 Hz and becomes 11), a point
// with digits on one side only, and a number too large for int32, which stops at INT32_MAX.
TEST(RecordSearchTest, AQueryIsAFrequencyOnlyWhenItIsWhollyADecimalNumber) {
  const struct {
    const char* text;
    bool isFrequency;
    int32_t hertz;
  } cases[] = {
      {"14235.67", true, 14'235'670},
      {"7000", true, 7'000'000},
      {" 7000 ", true, 7'000'000},
      {"0.0105", true, 11},
      {"12.3456", true, 12'346},
      {"5.", true, 5'000},
      {".5", true, 500},
      {"1.2.3", false, 0},
      {"7000 kHz", false, 0},
      {"-7000", false, 0},
      {"1e3", false, 0},
      {".", false, 0},
      {"99999999999999", true, INT32_MAX},
  };
  for (const auto& c : cases) {
    const std::optional<FindQuery> q = ParseFindQuery(c.text);
    ASSERT_TRUE(q) << c.text;
    EXPECT_EQ(q->isFrequency, c.isFrequency) << c.text;
    // The hertz column is compared for frequency rows only.
    if (c.isFrequency) {
      EXPECT_EQ(q->hertz, c.hertz) << c.text;
    }
  }
  EXPECT_FALSE(ParseFindQuery(""));
  EXPECT_FALSE(ParseFindQuery("   "));
  // Blanks at the ends go, while the one between the words stays part of the query.
  EXPECT_EQ(ParseFindQuery(" Wetter FAX ")->folded, "wetter fax");
}

TEST(RecordSearchTest, FoldingLowersLettersAndDropsAccents) {
  EXPECT_EQ(FoldForSearch("ABC xyz 09"), "abc xyz 09");
  // The 14 bytes give 17 characters, because 0x91, 0x92 and 0xE1 each become two.
  EXPECT_EQ(FoldForSearch("\x80\x81\x82\x84\x8E\x90\x91\x92\x94\x99\x9A\xA4\xA5\xE1"),
            "cueaaeaeaeoounnss");
  EXPECT_EQ(FoldForSearch("\xB0\xDB\x9C"), "\xB0\xDB\x9C") << "no letters: as they are";
}

// Numbers the records in the order of the list. The lists in these tests ascend by frequency, so
// an entry's position equals its record number.
std::unique_ptr<LongKeyCollection> indexOf(const std::vector<std::pair<int32_t, const char*>>& e) {
  auto index = NewFrequencyIndex();
  int16_t n = 0;
  for (const auto& [hertz, mode] : e) {
    FrequencyRecord r;
    r.setFrequency(hertz);
    r.setModeName(mode);
    (void)index->insert(IndexEntry::fromRecord(r, n++));
  }
  return index;
}

TEST(RecordSearchTest, TheNearestEntryTakesTheHigherOfTwoEquallyNear) {
  const auto index = indexOf({{1000, "AM"}, {2000, "AM"}, {4000, "AM"}});
  const struct {
    int32_t hertz;
    int position;
  } cases[] = {{0, 0}, {1000, 0}, {1499, 0}, {1500, 1}, {2999, 1}, {3000, 2}, {9999, 2}};
  // 1500 lies 500 from both 1000 and 2000 and goes to the higher, position 1; 1499 still goes to
  // position 0. Values outside the index take its first or last entry.
  for (const auto& c : cases) EXPECT_EQ(NearestEntry(*index, c.hertz), c.position) << c.hertz;
  EXPECT_EQ(NearestEntry(*NewFrequencyIndex(), 1000), -1);
}

TEST(RecordSearchTest, TextIsLookedForAfterThePositionGoingRoundInModesAndComments) {
  // Records in file order 0..3; the comment of record 2 holds "fax".
  const auto index = indexOf({{1000, "CW"}, {2000, "FAX"}, {3000, "USB"}, {4000, "FAX"}});
  // All records start as zeros, so their comments have length 0 and match nothing; only record 2
  // is filled in.
  std::vector<uint8_t> records(4 * FrequencyRecord::kSize);
  FrequencyRecord r;
  const std::string comment = "Wetter-Fax";
  r.CommentLength = static_cast<uint16_t>(comment.size());
  std::copy(comment.begin(), comment.end(), r.CommentText.begin());
  const auto bytes = r.encode();
  std::copy(bytes.begin(), bytes.end(), records.begin() + 2 * FrequencyRecord::kSize);
  const struct {
    int from;
    int found;
  } cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 1}, {4, 1}};
  // Position 2 is USB and can match only through its comment. From 3 the walk passes CW at 0 and
  // stops at 1; from 4, beyond the end, it does the same.
  for (const auto& c : cases) {
    EXPECT_EQ(FindTextMatch(*index, records, c.from, "fax"), c.found) << c.from;
  }
  // The same start found position 2 above; without its comment that entry is passed over.
  EXPECT_EQ(FindTextMatch(*index, {}, 1, "fax"), 3) << "without records: modes only";
  EXPECT_EQ(FindTextMatch(*index, records, 0, "nothing"), -1);
  // CW occurs only at position 0, so the walk has to go all the way round to find it.
  EXPECT_EQ(FindTextMatch(*index, records, 0, "cw"), 0) << "the position itself comes last";
}

}  // namespace
}  // namespace pr2250
