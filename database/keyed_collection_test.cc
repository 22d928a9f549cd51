// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the keyed collections: the search, sorted and positioned insertion with its
// refusals, the capacity rules and the string key order.
#include "database/keyed_collection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/fake_heap_gauge.h"

namespace pr2250 {
namespace {

// Exercises LongKeyCollection, which holds IndexEntry values ordered by Frequency, and
// StringKeyCollection, which holds item blocks whose key is a length byte followed by text. The
// builders make an entry or a block from a bare key, and the two keys() overloads read a
// collection back in stored order, so that a test can compare its whole contents at once. The
// fixture puts a settable figure in place of the real free memory, which lets the growth rules be
// tested with exact numbers.
IndexEntry longEntry(int32_t key, uint16_t tag = 0) {
  IndexEntry e;
  e.Frequency = key;
  e.ClassFlags = tag;
  return e;
}

// The key may have at most 22 bytes: the block has 23, one goes to the length, and the copy is not
// bounded here.
Item stringItem(const std::string& key) {
  Item item = NewItem(23);
  item[0] = static_cast<uint8_t>(key.size());
  std::memcpy(item.get() + 1, key.data(), key.size());
  return item;
}

std::vector<int32_t> keys(const LongKeyCollection& c) {
  std::vector<int32_t> result;
  for (int i = 0; i < c.count(); ++i) result.push_back(c.itemAt(i)->Frequency);
  return result;
}

std::vector<std::string> keys(const StringKeyCollection& c) {
  std::vector<std::string> result;
  for (int i = 0; i < c.count(); ++i) result.emplace_back(c.keyOf(c.itemAt(i)));
  return result;
}

class KeyedCollectionTest : public ::testing::Test {
 protected:
  const platform::ScopedHeapGauge installed{gauge};
  const platform::ScopedLowMemoryReserve reserve{1024};
  platform::FakeHeapGauge gauge{64 << 20};
};

TEST_F(KeyedCollectionTest, FindGivesTheItemOrWhereTheKeyBelongs) {
  LongKeyCollection c(10, 5);
  EXPECT_EQ(c.find(7).found, false);
  EXPECT_EQ(c.find(7).position, 0);
  // Stored order is -5, 10, 20, 30, so the absent key 25 belongs at 3, before 30, and 31 belongs
  // at 4, which equals the count.
  for (int32_t k : {-5, 10, 20, 30}) ASSERT_TRUE(c.insert(longEntry(k)));
  struct Case {
    int32_t key;
    bool found;
    int position;
  } cases[] = {{-6, false, 0}, {-5, true, 0}, {0, false, 1},  {10, true, 1},
               {25, false, 3}, {30, true, 3}, {31, false, 4}, {INT32_MIN, false, 0}};
  for (const Case& k : cases) {
    const FindResult r = c.find(k.key);
    EXPECT_EQ(r.found, k.found) << k.key;
    EXPECT_EQ(r.position, k.position) << k.key;
  }
}

TEST_F(KeyedCollectionTest, InsertKeepsKeyOrderAndHandsBackADuplicate) {
  LongKeyCollection c(2, 2);
  // The extreme keys catch a comparison done by subtraction: INT32_MIN - 30 does not fit in 32
  // bits. Five inserts into a limit of 2 also make the array grow on the way.
  for (int32_t k : {30, -1, 20, 0x7FFFFFFF, INT32_MIN}) ASSERT_TRUE(c.insert(longEntry(k)));
  EXPECT_EQ(keys(c), (std::vector<int32_t>{INT32_MIN, -1, 20, 30, 0x7FFFFFFF}));
  const IndexEntry* stored = c.itemAt(2);
  EXPECT_FALSE(c.insert(longEntry(20, /*tag=*/9)));  // refused; the stored entry stays
  EXPECT_EQ(c.count(), 5);
  // An unchanged address would not reveal an overwrite in place, so the tag is checked as well: it
  // must still be 0, not 9.
  EXPECT_EQ(c.itemAt(2), stored);
  EXPECT_EQ(c.itemAt(2)->ClassFlags, 0);
}

TEST_F(KeyedCollectionTest, EntriesAreHeldInOneArrayAndItemBlocksMoveAsReferences) {
  LongKeyCollection entries(10, 10);
  for (int32_t k : {30, 10, 20}) ASSERT_TRUE(entries.insert(longEntry(k)));
  EXPECT_EQ(entries.itemAt(1), entries.itemAt(0) + 1);
  EXPECT_EQ(entries.itemAt(2), entries.itemAt(0) + 2);

  StringKeyCollection items(10, 10, 23);
  ASSERT_EQ(items.insert(stringItem("USB")), nullptr);
  const uint8_t* block = items.itemAt(0);
  ASSERT_EQ(items.insert(stringItem("AM")), nullptr);
  // AM sorts before USB, so the older block moves to position 1 while its address stays the same.
  EXPECT_EQ(items.itemAt(1), block);
  items.removeAt(0);
  EXPECT_EQ(items.itemAt(0), block);
}

TEST_F(KeyedCollectionTest, PositionsOutOfRangeSetLastError) {
  LongKeyCollection c(4, 4);
  EXPECT_EQ(c.lastError(), 0);
  ASSERT_TRUE(c.insertAt(0, longEntry(1)));
  EXPECT_EQ(c.itemAt(1), nullptr);
  EXPECT_EQ(c.lastError(), kErrorOutOfRange);
  EXPECT_FALSE(c.insertAt(2, longEntry(2)));
  EXPECT_FALSE(c.insertAt(-1, longEntry(2)));
  c.removeAt(1);
  EXPECT_EQ(c.count(), 1);
  EXPECT_EQ(c.lastError(), kErrorOutOfRange);
  // A position equal to the count is valid and appends.
  ASSERT_TRUE(c.insertAt(1, longEntry(5)));
  c.removeAt(0);
  EXPECT_EQ(keys(c), std::vector<int32_t>{5});
}

TEST_F(KeyedCollectionTest, CapacityStaysBetweenCountAndTheCap) {
  LongKeyCollection c(0, 3);
  EXPECT_EQ(c.limit(), 0);
  ASSERT_TRUE(c.insert(longEntry(1)));
  EXPECT_EQ(c.limit(), 3);  // grew by delta
  ASSERT_TRUE(c.insert(longEntry(2)));
  // A request below the count is raised to it, here from 0 to 2, so shrinking drops no entry.
  c.setCapacity(0);
  EXPECT_EQ(c.limit(), 2);
  c.setCapacity(20000);
  EXPECT_EQ(c.limit(), kMaxCollectionSize);
  EXPECT_EQ(keys(c), (std::vector<int32_t>{1, 2}));
}

TEST_F(KeyedCollectionTest, FullCollectionRefusesFurtherItems) {
  LongKeyCollection c(kMaxCollectionSize, 200);
  for (int32_t k = 0; k < kMaxCollectionSize; ++k) ASSERT_TRUE(c.insertAt(k, longEntry(k)));
  // Key -1 is not stored yet, so the refusal comes from the lack of room and not from a duplicate.
  EXPECT_FALSE(c.insert(longEntry(-1)));
  EXPECT_EQ(c.lastError(), kErrorNoRoom);
  EXPECT_EQ(c.count(), kMaxCollectionSize);
  EXPECT_EQ(c.find(-1).found, false);
}

TEST_F(KeyedCollectionTest, GrowthStopsWhenMemoryIsShort) {
  LongKeyCollection c(1, 1000);
  ASSERT_TRUE(c.insert(longEntry(1)));
  gauge.setFreeBytes(1024 + 1000 * LongKeyCollection::kSlotBytes - 1);  // one byte short
  EXPECT_FALSE(c.insert(longEntry(2)));
  EXPECT_EQ(c.lastError(), kErrorNoRoom);
  EXPECT_EQ(c.limit(), 1);
  // This covers the 1024-byte reserve plus all 1001 slots of the grown array, not just the 1000
  // added ones. The limit therefore goes from 1 to 1001 in one step.
  gauge.setFreeBytes(1024 + 1001 * LongKeyCollection::kSlotBytes);
  EXPECT_TRUE(c.insert(longEntry(2)));
  EXPECT_EQ(c.limit(), 1001);
}

TEST_F(KeyedCollectionTest, StringKeysCompareByteWiseCaseAndPrefixFirst) {
  struct Case {
    std::string a, b;
    int expected;
  } cases[] = {
      {"", "", 0},        {"", "A", -1},        {"A", "", 1},      {"USB", "USB", 0},
      {"USB", "usb", -1}, {"Z", "a", -1},       {"CW", "CWX", -1}, {"CWX", "CW", 1},
      {"AB", "B", -1},    {"\x7F", "\x80", -1}, {"\xFF", "A", 1},
  };
  // The pair 0x7F and 0x80 fails if characters compare as signed, because 0x80 would then be -128
  // and sort first.
  for (const Case& k : cases) {
    EXPECT_EQ(StringKeyCollection::compareKeys(k.a, k.b), k.expected) << k.a << " vs " << k.b;
  }
  StringKeyCollection c(10, 10, 23);
  for (const char* k : {"usb", "USB", "FAX", "", "FAX-2", "AM", "\xC0"}) {
    ASSERT_EQ(c.insert(stringItem(k)), nullptr) << k;
  }
  EXPECT_EQ(keys(c), (std::vector<std::string>{"", "AM", "FAX", "FAX-2", "USB", "usb", "\xC0"}));
  EXPECT_TRUE(c.find("").found);
  EXPECT_EQ(c.find("FA").position, 2);
  EXPECT_FALSE(c.find("Usb").found);
  // Z is 0x5A, above U (0x55) and below u (0x75), so ZZZ falls between USB at 4 and usb at 5.
  EXPECT_EQ(c.find("ZZZ").position, 5);
}

TEST_F(KeyedCollectionTest, StringKeyIsCutAtTheItemsEnd) {
  StringKeyCollection c(1, 1, 4);
  Item item = NewItem(4);
  item[0] = 200;  // claims more than the item holds
  item[1] = 'A';
  item[2] = 'B';
  item[3] = 'C';
  ASSERT_EQ(c.insert(std::move(item)), nullptr);
  // Three bytes follow the length byte in a 4-byte item, so those are the key, and find must see
  // the same cut key as keyOf.
  EXPECT_EQ(c.keyOf(c.itemAt(0)), "ABC");
  EXPECT_TRUE(c.find("ABC").found);
}

}  // namespace
}  // namespace pr2250
