// SPDX-License-Identifier: GPL-3.0-or-later
// The keyed collections: sorted insertion over an array of slots, growth that respects
// the low-memory reserve, and the collection record of the object streams.
#include "database/keyed_collection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/system/heap.h"

namespace pr2250 {

// Keeps items in a growable array of slots and carries them to and from object streams. In both
// subclasses insert finds the position by binary search and hands it through insertAt to
// insertSlot, which grows the array and shifts the slots. insertAt and the loader take the order
// as given, so find is reliable only when the caller or the stream supplied ascending keys.
// setCapacity refuses silently, which is why insertSlot and the loader look at limit_ after
// calling it.
const StreamTypes& streamTypes() {
  static const StreamTypes types = [] {
    StreamTypes t;
    t.add(
        kLongKeyCollectionTypeId, typeid(LongKeyCollection),
        [](ObjectStream& s) -> std::unique_ptr<Streamable> { return LongKeyCollection::load(s); });
    t.add(kStringKeyCollectionTypeId, typeid(StringKeyCollection),
          [](ObjectStream& s) -> std::unique_ptr<Streamable> {
            return StringKeyCollection::load(s);
          });
    return t;
  }();
  return types;
}

Item NewItem(size_t bytes) { return std::make_unique<uint8_t[]>(bytes); }

template <typename Slot>
KeyedCollection<Slot>::KeyedCollection(int limit, int delta, uint16_t itemSize)
    : delta_(static_cast<int16_t>(delta)), itemSize_(itemSize) {
  setCapacity(limit);
}

template <typename Slot>
KeyedCollection<Slot>::~KeyedCollection() = default;

template <typename Slot>
bool KeyedCollection<Slot>::insertSlot(int position, Slot& item) {
  if (position < 0 || position > count_) {
    lastError_ = kErrorOutOfRange;
    return false;
  }
  // Tested again after growing, since limit_ stays put at kMaxCollectionSize, with a delta of 0 or
  // less, or when memory is refused.
  if (count_ == limit_) setCapacity(grownCapacity(count_));
  if (count_ == limit_) {
    lastError_ = kErrorNoRoom;
    return false;
  }
  Slot* a = items_.get();
  // Runs from the last item down because the ranges overlap: inserting at 1 among 3 items moves
  // slot 2 to 3, then 1 to 2.
  std::move_backward(a + position, a + count_, a + count_ + 1);
  // The item is moved from only once both refusals are past, which lets
  // StringKeyCollection::insertAt hand it back.
  a[position] = std::move(item);
  ++count_;
  return true;
}

template <typename Slot>
void KeyedCollection<Slot>::removeAt(int position) {
  if (position < 0 || position >= count_) {
    lastError_ = kErrorOutOfRange;
    return;
  }
  Slot* a = items_.get();
  // Moving onto the removed slot releases what it held; when the last item goes, nothing moves and
  // the clearing below releases it.
  std::move(a + position + 1, a + count_, a + position);
  a[count_ - 1] = Slot{};  // the removed item, or the last one's moved-from slot
  --count_;
}

// A negative delta counts as no growth, and the cap holds: 16000 with delta 500 gives 16380. An
// unchanged result tells growFor to stop.
template <typename Slot>
int KeyedCollection<Slot>::grownCapacity(int capacity) const {
  return std::min(std::max(capacity + delta_, capacity), kMaxCollectionSize);
}

template <typename Slot>
int KeyedCollection<Slot>::growFor(int items) {
  int capacity = limit_;
  while (capacity < items) {
    const int next = grownCapacity(capacity);
    if (next == capacity || !platform::mayAllocate(static_cast<size_t>(next) * sizeof(Slot))) break;
    capacity = next;
  }
  // This allocation can still be refused, so the limit reached is returned rather than the
  // computed capacity. From limit 100 with delta 50, 220 items ask for 250 slots.
  setCapacity(capacity);
  return limit_;
}

template <typename Slot>
void KeyedCollection<Slot>::setCapacity(int n) {
  n = std::min(std::max(n, static_cast<int>(count_)), kMaxCollectionSize);
  if (n == limit_) return;
  std::unique_ptr<Slot[]> array;
  if (n > 0) {
    // The old array lives until the new one replaces it, so the full new size is asked for, not
    // the difference.
    if (!platform::mayAllocate(static_cast<size_t>(n) * sizeof(Slot))) return;
    array.reset(new (std::nothrow) Slot[static_cast<size_t>(n)]);
    if (!array) return;
    if (count_ > 0) std::move(items_.get(), items_.get() + count_, array.get());
  }
  // Members change only after the allocation and the moves, so an early return leaves items_ and
  // limit_ matching.
  items_ = std::move(array);
  limit_ = static_cast<int16_t>(n);
}

template <typename Slot>
void KeyedCollection<Slot>::store(ObjectStream& stream) const {
  stream.writeWord(itemSize_);
  stream.writeInt16(count_);
  stream.writeInt16(limit_);
  stream.writeInt16(delta_);
  for (int i = 0; i < count_; ++i) storeItem(stream, ElementOf(items_[i]));
  stream.writeByte(duplicates_);
}

template <typename Slot>
bool KeyedCollection<Slot>::loadCollection(ObjectStream& stream, size_t minItemSize,
                                           size_t maxItemSize) {
  itemSize_ = stream.readWord();
  const int16_t count = stream.readInt16();
  const int16_t limit = stream.readInt16();
  delta_ = stream.readInt16();
  if (stream.streamStatus() != kStreamOk) return false;
  // Both callers pass a minItemSize of at least 1, which keeps the division by itemSize_ below
  // from dividing by zero.
  if (itemSize_ < minItemSize || itemSize_ > maxItemSize || count < 0 ||
      count > kMaxCollectionSize || limit < count) {
    stream.error(kStreamMalformed);
    return false;
  }
  // The whole item area is asked for at once, before anything is read.
  const size_t heldBytes = kItemsInArray ? sizeof(Slot) : itemSize_ + sizeof(Slot);
  const size_t itemBytes = static_cast<size_t>(count) * heldBytes;
  if (!platform::mayAllocate(itemBytes)) {
    stream.error(kStreamNoMemory);
    return false;
  }
  setCapacity(limit);
  // A limit above kMaxCollectionSize is cut by setCapacity and still loads, as long as count fits.
  if (limit_ < count) {
    stream.error(kStreamNoMemory);
    return false;
  }
  std::vector<uint8_t> scratch(itemSize_);
  for (int i = 0; i < count;) {
    // The items the stream has read ahead are taken at once; one that the read-ahead
    // cuts, or that runs past the end, alone.
    const size_t ahead = std::min<size_t>(count - i, stream.buffered() / itemSize_);
    // With 31-byte items and 100 bytes buffered, three are decoded from one view and the fourth is
    // read alone below.
    if (ahead > 0) {
      const std::span<const uint8_t> bytes = stream.readView(ahead * itemSize_, {});
      for (size_t k = 0; k < ahead; ++k) {
        items_[i + k] = decodeItem(bytes.subspan(k * itemSize_, itemSize_));
      }
      i += static_cast<int>(ahead);
      count_ = static_cast<int16_t>(i);
      continue;
    }
    items_[i] = decodeItem(stream.readView(itemSize_, scratch));
    count_ = static_cast<int16_t>(++i);
    // The header was sound, so this counts as loaded and the caller must check the stream status;
    // duplicates_ has not been read.
    if (stream.streamStatus() != kStreamOk) return true;
  }
  duplicates_ = stream.readByte();
  lastError_ = 0;
  return true;
}

template class KeyedCollection<Item>;
template class KeyedCollection<IndexEntry>;

// LongKeyCollection

LongKeyCollection::LongKeyCollection(int limit, int delta)
    : KeyedCollection(limit, delta, IndexEntry::kSize) {}

void LongKeyCollection::storeItem(ObjectStream& stream, const IndexEntry* item) const {
  std::array<uint8_t, IndexEntry::kSize> bytes;
  item->encode(bytes);
  stream.write(bytes);
}

IndexEntry LongKeyCollection::decodeItem(std::span<const uint8_t> bytes) const {
  return IndexEntry::decode(bytes.first<IndexEntry::kSize>());
}

// Compares rather than subtracts, since a difference such as 2000000000 - (-2000000000) overflows
// 32 bits.
int LongKeyCollection::compareKeys(int32_t key1, int32_t key2) {
  return key1 < key2 ? -1 : (key1 > key2 ? 1 : 0);
}

FindResult LongKeyCollection::find(int32_t key) const {
  return search([key](const IndexEntry* e) { return compareKeys(e->Frequency, key); });
}

bool LongKeyCollection::insertAt(int position, const IndexEntry& entry) {
  IndexEntry slot = entry;
  return insertSlot(position, slot);
}

bool LongKeyCollection::insert(const IndexEntry& entry) {
  const FindResult r = find(entry.Frequency);
  if (r.found && !duplicates()) return false;
  // Where duplicates are allowed, find gives the first equal entry, so the new one goes in front
  // of its equals.
  return insertAt(r.position, entry);
}

void LongKeyCollection::sortByKey() {
  const std::span<IndexEntry> slots = filledSlots();
  // (key, position) pairs sort without moving the entries at every step, and the
  // position keeps equal keys in order; the key is biased so that it sorts as unsigned.
  std::vector<uint64_t> order(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    // Flipping the sign bit turns signed order into unsigned: -1 becomes 0x7FFFFFFF and 0 becomes
    // 0x80000000.
    const uint32_t biased = static_cast<uint32_t>(slots[i].Frequency) ^ 0x80000000u;
    order[i] = (static_cast<uint64_t>(biased) << 32) | i;
  }
  std::sort(order.begin(), order.end());
  std::vector<IndexEntry> sorted(slots.size());
  // The low 32 bits are the old position. A second array is needed because writing in place would
  // overwrite entries still to be read.
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = slots[order[i] & 0xFFFFFFFFu];
  std::copy(sorted.begin(), sorted.end(), slots.begin());
}

std::unique_ptr<LongKeyCollection> LongKeyCollection::load(ObjectStream& stream) {
  std::unique_ptr<LongKeyCollection> c(new LongKeyCollection());
  if (!c->loadCollection(stream, IndexEntry::kSize, IndexEntry::kSize)) return nullptr;
  return c;
}

// StringKeyCollection

StringKeyCollection::StringKeyCollection(int limit, int delta, uint16_t itemSize)
    : KeyedCollection(limit, delta, itemSize) {}

void StringKeyCollection::storeItem(ObjectStream& stream, const uint8_t* item) const {
  stream.write(std::span(item, itemSize()));
}

Item StringKeyCollection::decodeItem(std::span<const uint8_t> bytes) const {
  Item item = NewItem(itemSize());
  std::copy(bytes.begin(), bytes.end(), item.get());
  return item;
}

std::string_view StringKeyCollection::keyOf(const uint8_t* item) const {
  // In a 21-byte item a length byte of 99 is cut to 20; a 1-byte item has an empty key.
  const size_t length = std::min<size_t>(item[0], itemSize() - 1u);
  return {reinterpret_cast<const char*>(item + 1), length};
}

int StringKeyCollection::compareKeys(std::string_view key1, std::string_view key2) {
  const size_t common = std::min(key1.size(), key2.size());
  // An empty key may have a null data pointer, so memcmp is not called when there is nothing to
  // compare.
  const int c = common == 0 ? 0 : std::memcmp(key1.data(), key2.data(), common);  // unsigned
  if (c != 0) return c < 0 ? -1 : 1;
  return key1.size() < key2.size() ? -1 : (key1.size() > key2.size() ? 1 : 0);
}

FindResult StringKeyCollection::find(std::string_view key) const {
  return search([this, key](const uint8_t* item) { return compareKeys(keyOf(item), key); });
}

// A non-null result is the caller's own item, refused. For a duplicate key lastError() is left as
// it was, unlike the refusals of insertAt.
Item StringKeyCollection::insert(Item item) {
  const FindResult r = find(keyOf(item.get()));
  if (r.found && !duplicates()) return item;
  return insertAt(r.position, std::move(item));
}

Item StringKeyCollection::insertAt(int position, Item item) {
  if (insertSlot(position, item)) return nullptr;
  return item;
}

std::unique_ptr<StringKeyCollection> StringKeyCollection::load(ObjectStream& stream) {
  std::unique_ptr<StringKeyCollection> c(new StringKeyCollection());
  // The lower bound of 1 guarantees the length byte that keyOf reads.
  if (!c->loadCollection(stream, 1, UINT16_MAX)) return nullptr;
  return c;
}

}  // namespace pr2250
