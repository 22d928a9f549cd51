// SPDX-License-Identifier: GPL-3.0-or-later
// Sorted keyed collections as the data files store them: the frequency index
// (LongKeyCollection, IndexEntry values keyed by their frequency) and the mode catalogue
// (StringKeyCollection, fixed-size raw items keyed by a length-prefixed string). The
// index keeps its entries in one array; the catalogue's items are heap blocks of their
// own, moved as pointers. Errors never stop the program; they land in lastError().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "database/frequency_record.h"
#include "database/object_stream.h"

namespace pr2250 {

// One item: a block of exactly itemSize() bytes.
using Item = std::unique_ptr<uint8_t[]>;

struct FindResult {
  bool found = false;
  // The item with the key when found; otherwise where the key belongs (the first item
  // with a greater key, or count()).
  int position = 0;
};

inline constexpr int kMaxCollectionSize = 16380;
inline constexpr int kErrorOutOfRange = -1;
inline constexpr int kErrorNoRoom = -2;

inline constexpr uint16_t kLongKeyCollectionTypeId = 10051;
inline constexpr uint16_t kStringKeyCollectionTypeId = 10052;

// A zero-filled item block of `bytes` bytes.
Item NewItem(size_t bytes);

// The item a slot holds: the block an Item points to, or the entry held in place.
inline uint8_t* ElementOf(const Item& slot) { return slot.get(); }
inline IndexEntry* ElementOf(IndexEntry& slot) { return &slot; }
inline const IndexEntry* ElementOf(const IndexEntry& slot) { return &slot; }

// `Slot` holds one item: an Item (a block of its own) or an IndexEntry (in the array).
template <typename Slot>
class KeyedCollection : public Streamable {
 public:
  using Element = std::remove_pointer_t<decltype(ElementOf(std::declval<Slot&>()))>;
  // Whether the items are held in the slot array itself rather than as blocks of their own.
  static constexpr bool kItemsInArray = std::is_same_v<Slot, IndexEntry>;
  // The bytes one slot of the array takes, which growth asks of the low-memory reserve.
  static constexpr size_t kSlotBytes = sizeof(Slot);

  ~KeyedCollection() override;
  KeyedCollection(const KeyedCollection&) = delete;
  KeyedCollection& operator=(const KeyedCollection&) = delete;

  int count() const { return count_; }
  int limit() const { return limit_; }
  int delta() const { return delta_; }
  bool duplicates() const { return duplicates_ != 0; }
  uint16_t itemSize() const { return itemSize_; }
  int lastError() const { return lastError_; }

  // The item at `position` (borrowed; valid until the collection changes), or nullptr
  // with lastError() kErrorOutOfRange.
  Element* itemAt(int position) {
    return const_cast<Element*>(std::as_const(*this).itemAt(position));
  }
  const Element* itemAt(int position) const {
    if (position < 0 || position >= count_) {
      lastError_ = kErrorOutOfRange;
      return nullptr;
    }
    return ElementOf(items_[position]);
  }

  // Removes and releases the item at `position`; out of range: kErrorOutOfRange.
  void removeAt(int position);
  // Sets the capacity to `n`, kept between count() and kMaxCollectionSize. When the
  // array would eat into the low-memory reserve nothing changes and no error is raised.
  void setCapacity(int n);
  // Grows the capacity as insertions would on the way to `items` items: one delta at a
  // time, each step asked of the low-memory reserve, stopping at the first refused or
  // at kMaxCollectionSize; but the array is allocated once, for the last step. Returns
  // the capacity, which may be below `items`.
  int growFor(int items);
  void setDelta(int delta) { delta_ = static_cast<int16_t>(delta); }

  // storeCollection: writes itemSize, count, limit, delta, the items and duplicates.
  void store(ObjectStream& stream) const override;

 protected:
  KeyedCollection(int limit, int delta, uint16_t itemSize);
  KeyedCollection() = default;

  // loadCollection after the type id: reads the header and the items in file order,
  // neither sorting nor testing them. Returns false, with the stream status set, when
  // the header cannot be read or is not well formed (itemSize outside `minItemSize`..
  // `maxItemSize`, count negative or above kMaxCollectionSize, limit below count:
  // kStreamMalformed) or the items would eat into the memory reserve (kStreamNoMemory).
  // A read that fails later leaves the status set and the collection partly loaded: the
  // items read so far, the one cut short filled with zeros.
  bool loadCollection(ObjectStream& stream, size_t minItemSize, size_t maxItemSize);

  // The binary search: `cmp(item)` compares the item's key with the key sought (-1, 0, +1).
  template <typename Compare>
  FindResult search(Compare cmp) const;

  // Stores `item` at `position`, moving the following items up; true when stored (`item`
  // is then moved from). Refused: position out of range (kErrorOutOfRange), or the
  // collection cannot grow (kErrorNoRoom).
  bool insertSlot(int position, Slot& item);

  // The slots that hold items, 0..count()-1, for reordering them.
  std::span<Slot> filledSlots() { return {items_.get(), static_cast<size_t>(count_)}; }

 private:
  // One item's itemSize() bytes in the file, written and read.
  virtual void storeItem(ObjectStream& stream, const Element* item) const = 0;
  virtual Slot decodeItem(std::span<const uint8_t> bytes) const = 0;

  // The capacity that a full collection of `capacity` items grows to for one insertion.
  int grownCapacity(int capacity) const;

  std::unique_ptr<Slot[]> items_;  // limit_ slots; 0..count_-1 hold items
  int16_t count_ = 0;
  int16_t limit_ = 0;
  int16_t delta_ = 0;
  uint8_t duplicates_ = 0;  // as stored; nonzero allows equal keys
  uint16_t itemSize_ = 0;
  mutable int16_t lastError_ = 0;
};

extern template class KeyedCollection<Item>;
extern template class KeyedCollection<IndexEntry>;

class LongKeyCollection : public KeyedCollection<IndexEntry> {
 public:
  // An empty collection of IndexEntry::kSize-byte items, duplicates 0, its capacity set
  // through setCapacity(limit).
  LongKeyCollection(int limit, int delta);

  static int compareKeys(int32_t key1, int32_t key2);

  FindResult find(int32_t key) const;
  // Stores `entry` at `position`, moving the following entries up; false when refused
  // (position out of range: kErrorOutOfRange; the index cannot grow: kErrorNoRoom).
  [[nodiscard]] bool insertAt(int position, const IndexEntry& entry);
  // Sorted insertion by the frequency. False when the frequency is already present
  // (duplicates 0) or there is no room.
  [[nodiscard]] bool insert(const IndexEntry& entry);

  // Reads one after its type id; nullptr with the stream status set on failure.
  static std::unique_ptr<LongKeyCollection> load(ObjectStream& stream);

  // Puts the items in ascending key order (equal keys keep their order): for a caller
  // that appended many with insertAt(count(), item), one sort instead of a sorted
  // insertion, which moves the array, for each.
  void sortByKey();

 private:
  LongKeyCollection() = default;
  // Each item is one IndexEntry's 31 bytes; a file with items of another size does not
  // load (kStreamMalformed).
  void storeItem(ObjectStream& stream, const IndexEntry* item) const override;
  IndexEntry decodeItem(std::span<const uint8_t> bytes) const override;
};

class StringKeyCollection : public KeyedCollection<Item> {
 public:
  StringKeyCollection(int limit, int delta, uint16_t itemSize);

  // The key: the length-prefixed string at item offset 0, cut at the item's end.
  std::string_view keyOf(const uint8_t* item) const;
  // Byte-wise unsigned comparison; on a common prefix the shorter string is smaller.
  static int compareKeys(std::string_view key1, std::string_view key2);

  FindResult find(std::string_view key) const;
  [[nodiscard]] Item insert(Item item);
  // Stores `item` at `position`, moving the following items up. Returns nullptr when
  // stored; when refused (position out of range: kErrorOutOfRange; the collection
  // cannot grow: kErrorNoRoom) hands the item back.
  [[nodiscard]] Item insertAt(int position, Item item);

  static std::unique_ptr<StringKeyCollection> load(ObjectStream& stream);

 private:
  StringKeyCollection() = default;
  void storeItem(ObjectStream& stream, const uint8_t* item) const override;
  Item decodeItem(std::span<const uint8_t> bytes) const override;
};

template <typename Slot>
template <typename Compare>
FindResult KeyedCollection<Slot>::search(Compare cmp) const {
  int low = 0;
  int high = count_ - 1;
  bool found = false;
  while (low <= high) {
    const int mid =
        static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
    const int c = cmp(ElementOf(items_[mid]));
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ == 0) low = mid;
      }
    }
  }
  return {found, low};
}

}  // namespace pr2250
