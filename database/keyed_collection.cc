// SPDX-License-Identifier: GPL-3.0-or-later
// The keyed collections: sorted insertion over an array of item pointers, growth that
// respects the low-memory reserve, and the collection record of the object streams.
#include "database/keyed_collection.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/system/heap.h"

namespace pr2250 {

void RegisterCollectionTypes() {
  registerStreamType(
      kLongKeyCollectionTypeId, typeid(LongKeyCollection),
      [](ObjectStream& s) -> std::unique_ptr<Streamable> { return LongKeyCollection::load(s); });
  registerStreamType(
      kStringKeyCollectionTypeId, typeid(StringKeyCollection),
      [](ObjectStream& s) -> std::unique_ptr<Streamable> { return StringKeyCollection::load(s); });
}

Item NewItem(size_t bytes) { return std::make_unique<uint8_t[]>(bytes); }

KeyedCollection::KeyedCollection(int limit, int delta, uint16_t itemSize)
    : delta_(static_cast<int16_t>(delta)), itemSize_(itemSize) {
  setCapacity(limit);
}

KeyedCollection::~KeyedCollection() = default;

uint8_t* KeyedCollection::itemAt(int position) {
  return const_cast<uint8_t*>(std::as_const(*this).itemAt(position));
}

const uint8_t* KeyedCollection::itemAt(int position) const {
  if (position < 0 || position >= count_) {
    lastError_ = kErrorOutOfRange;
    return nullptr;
  }
  return items_[position].get();
}

Item KeyedCollection::insertAt(int position, Item item) {
  if (position < 0 || position > count_) {
    lastError_ = kErrorOutOfRange;
    return item;
  }
  if (count_ == limit_) setCapacity(grownCapacity(count_));
  if (count_ == limit_) {
    lastError_ = kErrorNoRoom;
    return item;
  }
  Item* a = items_.get();
  std::move_backward(a + position, a + count_, a + count_ + 1);
  a[position] = std::move(item);
  ++count_;
  return nullptr;
}

void KeyedCollection::removeAt(int position) {
  if (position < 0 || position >= count_) {
    lastError_ = kErrorOutOfRange;
    return;
  }
  Item* a = items_.get();
  Item removed = std::move(a[position]);
  std::move(a + position + 1, a + count_, a + position);
  --count_;
}

int KeyedCollection::grownCapacity(int capacity) const {
  return std::min(std::max(capacity + delta_, capacity), kMaxCollectionSize);
}

int KeyedCollection::growFor(int items) {
  int capacity = limit_;
  while (capacity < items) {
    const int next = grownCapacity(capacity);
    if (next == capacity || !platform::mayAllocate(static_cast<size_t>(next) * sizeof(Item))) break;
    capacity = next;
  }
  setCapacity(capacity);
  return limit_;
}

void KeyedCollection::setCapacity(int n) {
  n = std::min(std::max(n, static_cast<int>(count_)), kMaxCollectionSize);
  if (n == limit_) return;
  std::unique_ptr<Item[]> array;
  if (n > 0) {
    if (!platform::mayAllocate(static_cast<size_t>(n) * sizeof(Item))) return;
    array.reset(new (std::nothrow) Item[static_cast<size_t>(n)]);
    if (!array) return;
    if (count_ > 0) std::move(items_.get(), items_.get() + count_, array.get());
  }
  items_ = std::move(array);
  limit_ = static_cast<int16_t>(n);
}

void KeyedCollection::store(ObjectStream& stream) const {
  stream.writeWord(itemSize_);
  stream.writeInt16(count_);
  stream.writeInt16(limit_);
  stream.writeInt16(delta_);
  for (int i = 0; i < count_; ++i) stream.write(std::span(items_[i].get(), itemSize_));
  stream.writeByte(duplicates_);
}

bool KeyedCollection::loadCollection(ObjectStream& stream, size_t keyWidth) {
  itemSize_ = stream.readWord();
  const int16_t count = stream.readInt16();
  const int16_t limit = stream.readInt16();
  delta_ = stream.readInt16();
  if (stream.streamStatus() != kStreamOk) return false;
  if (itemSize_ < keyWidth || count < 0 || count > kMaxCollectionSize || limit < count) {
    stream.error(kStreamMalformed);
    return false;
  }
  // The whole item area is asked for at once, before anything is read.
  const size_t itemBytes = static_cast<size_t>(count) * (itemSize_ + sizeof(Item));
  if (!platform::mayAllocate(itemBytes)) {
    stream.error(kStreamNoMemory);
    return false;
  }
  setCapacity(limit);
  if (limit_ < count) {
    stream.error(kStreamNoMemory);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    Item item = NewItem(itemSize_);
    stream.read(std::span(item.get(), itemSize_));
    items_[i] = std::move(item);
    count_ = static_cast<int16_t>(i + 1);
    if (stream.streamStatus() != kStreamOk) return true;
  }
  duplicates_ = stream.readByte();
  lastError_ = 0;
  return true;
}

// LongKeyCollection

LongKeyCollection::LongKeyCollection(int limit, int delta, uint16_t itemSize)
    : KeyedCollection(limit, delta, itemSize) {}

int32_t LongKeyCollection::keyOf(const uint8_t* item) {
  const uint32_t v = static_cast<uint32_t>(item[0]) | (static_cast<uint32_t>(item[1]) << 8) |
                     (static_cast<uint32_t>(item[2]) << 16) |
                     (static_cast<uint32_t>(item[3]) << 24);
  return static_cast<int32_t>(v);
}

int LongKeyCollection::compareKeys(int32_t key1, int32_t key2) {
  return key1 < key2 ? -1 : (key1 > key2 ? 1 : 0);
}

FindResult LongKeyCollection::find(int32_t key) const {
  return search([key](const uint8_t* item) { return compareKeys(keyOf(item), key); });
}

Item LongKeyCollection::insert(Item item) {
  const FindResult r = find(keyOf(item.get()));
  if (r.found && !duplicates()) return item;
  return insertAt(r.position, std::move(item));
}

void LongKeyCollection::sortByKey() {
  const std::span<Item> slots = filledSlots();
  // (key, position) pairs sort without reaching into the item blocks, and the position
  // keeps equal keys in order; the key is biased so that it sorts as unsigned.
  std::vector<uint64_t> order(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint32_t biased = static_cast<uint32_t>(keyOf(slots[i].get())) ^ 0x80000000u;
    order[i] = (static_cast<uint64_t>(biased) << 32) | i;
  }
  std::sort(order.begin(), order.end());
  std::vector<Item> sorted(slots.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = std::move(slots[order[i] & 0xFFFFFFFFu]);
  std::move(sorted.begin(), sorted.end(), slots.begin());
}

std::unique_ptr<LongKeyCollection> LongKeyCollection::load(ObjectStream& stream) {
  std::unique_ptr<LongKeyCollection> c(new LongKeyCollection());
  if (!c->loadCollection(stream, sizeof(int32_t))) return nullptr;
  return c;
}

// StringKeyCollection

StringKeyCollection::StringKeyCollection(int limit, int delta, uint16_t itemSize)
    : KeyedCollection(limit, delta, itemSize) {}

std::string_view StringKeyCollection::keyOf(const uint8_t* item) const {
  const size_t length = std::min<size_t>(item[0], itemSize() - 1u);
  return {reinterpret_cast<const char*>(item + 1), length};
}

int StringKeyCollection::compareKeys(std::string_view key1, std::string_view key2) {
  const size_t common = std::min(key1.size(), key2.size());
  const int c = common == 0 ? 0 : std::memcmp(key1.data(), key2.data(), common);  // unsigned
  if (c != 0) return c < 0 ? -1 : 1;
  return key1.size() < key2.size() ? -1 : (key1.size() > key2.size() ? 1 : 0);
}

FindResult StringKeyCollection::find(std::string_view key) const {
  return search([this, key](const uint8_t* item) { return compareKeys(keyOf(item), key); });
}

Item StringKeyCollection::insert(Item item) {
  const FindResult r = find(keyOf(item.get()));
  if (r.found && !duplicates()) return item;
  return insertAt(r.position, std::move(item));
}

std::unique_ptr<StringKeyCollection> StringKeyCollection::load(ObjectStream& stream) {
  std::unique_ptr<StringKeyCollection> c(new StringKeyCollection());
  if (!c->loadCollection(stream, 1)) return nullptr;
  return c;
}

}  // namespace pr2250
