// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the FrequencyRecord and IndexEntry layouts, field by field.
#include "database/frequency_record.h"

#include <gtest/gtest.h>

#include <array>

#include "database/database_fixtures.h"

namespace pr2250 {
namespace {

using fixtures::Bytes;

TEST(FrequencyRecord, DecodesAndEncodesEveryField) {
  Bytes bytes = fixtures::Record(14235670, "RTTY", 1, "line\r\nnext");
  bytes[10] = 0x77;  // a stale byte after the mode text survives the round trip
  const FrequencyRecord r =
      FrequencyRecord::decode(std::span<const uint8_t, 121>(bytes.data(), 121));
  EXPECT_EQ(r.modeName(), "RTTY");
  EXPECT_EQ(r.ClassFlags, 1);
  EXPECT_EQ(r.CommentLength, 10);
  EXPECT_EQ(std::string(r.CommentText.begin(), r.CommentText.begin() + 10), "line\r\nnext");
  EXPECT_EQ(r.frequency(), 14235670);
  EXPECT_EQ(r.Panel[4], 0x80);
  EXPECT_EQ(r.Panel[8], 2);
  const auto encoded = r.encode();
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), bytes);
}

TEST(FrequencyRecord, FrequencyIsTheFirstPanelWord) {
  FrequencyRecord r;
  r.setFrequency(-2);
  r.setModeName("A NAME LONGER THAN TWENTY");
  const auto bytes = r.encode();
  EXPECT_EQ(Bytes(bytes.begin() + 105, bytes.begin() + 109), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(r.modeName(), "A NAME LONGER THAN T");
}

TEST(IndexEntry, IsMadeFromARecordAndLaidOutByOffset) {
  Bytes bytes = fixtures::Record(7000000, "USB", 3);
  bytes[0] = 99;  // a length byte beyond the field is cut at 20 characters
  for (int i = 1; i <= 20; ++i) bytes[i] = 'A';
  const FrequencyRecord r =
      FrequencyRecord::decode(std::span<const uint8_t, 121>(bytes.data(), 121));
  IndexEntry e = IndexEntry::fromRecord(r, 12);
  e.ScanMark = 1;
  std::array<uint8_t, IndexEntry::kSize> item;
  e.encode(item);
  EXPECT_EQ(Bytes(item.begin(), item.end()),
            fixtures::Entry(7000000, std::string(20, 'A'), 3, 12, 1));
  EXPECT_EQ(IndexEntry::decode(item), e);
}

}  // namespace
}  // namespace pr2250
