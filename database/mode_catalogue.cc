// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and reading the mode catalogue, and building one from a list of names.
#include "database/mode_catalogue.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "database/little_endian.h"
#include "database/object_stream.h"

namespace pr2250 {

// Loads a catalogue of modes from a data file, reads and changes its items, and builds a new one
// from plain names. Each item is a block in a StringKeyCollection: the length-prefixed name, which
// is the key, then a little-endian selection word. Readers go through ModeAt, which decodes a
// copy, while SetModeSelectedAt writes into the stored block itself. A list of names has to pass
// CheckModeNames before BuildModeCatalogue turns it into blocks.
ModeItem ModeItem::decodeFrom(const uint8_t* block) {
  ModeItem m;
  std::memcpy(m.Name.data(), block, kModeNameBytes);
  m.Selected = GetU16(block + kModeNameBytes);
  return m;
}

void ModeItem::encodeInto(uint8_t* block) const {
  std::memcpy(block, Name.data(), kModeNameBytes);
  PutU16(block + kModeNameBytes, Selected);
}

namespace {

// The item size is checked once here because decodeFrom and SetModeSelectedAt access 23 bytes of a
// block without a check of their own. Larger items pass, and their extra bytes are ignored.
std::unique_ptr<StringKeyCollection> loadModeCatalogue(platform::DataDir& dir,
                                                       ObjectStream::Mode mode) {
  ObjectStream stream(dir, kModeCatalogueFileName, mode);
  std::unique_ptr<StringKeyCollection> catalogue = ReadObjectOf<StringKeyCollection>(stream);
  if (catalogue == nullptr || catalogue->itemSize() < ModeItem::kSize) return nullptr;
  return catalogue;
}

}  // namespace

std::unique_ptr<StringKeyCollection> LoadModeCatalogue(platform::DataDir& dir) {
  return loadModeCatalogue(dir, ObjectStream::Mode::kOpenExisting);
}

std::unique_ptr<StringKeyCollection> ReadModeCatalogue(platform::DataDir& dir) {
  return loadModeCatalogue(dir, ObjectStream::Mode::kReadOnly);
}

int ModeCount(const StringKeyCollection* catalogue) {
  return catalogue != nullptr ? catalogue->count() : 0;
}

FindResult FindMode(const StringKeyCollection* catalogue, std::string_view name) {
  return catalogue != nullptr ? catalogue->find(name) : FindResult{};
}

// The result is a copy, so changing it does not change the catalogue.
ModeItem ModeAt(const StringKeyCollection* catalogue, int position) {
  if (catalogue == nullptr) return {};
  const uint8_t* item = catalogue->itemAt(position);
  return item ? ModeItem::decodeFrom(item) : ModeItem{};
}

std::string ModeNameAt(const StringKeyCollection* catalogue, int position) {
  return ModeAt(catalogue, position).name();
}

bool ModeSelectedAt(const StringKeyCollection* catalogue, int position) {
  return ModeAt(catalogue, position).Selected != 0;
}

void SetModeSelectedAt(StringKeyCollection* catalogue, int position, bool selected) {
  if (catalogue == nullptr) return;
  if (uint8_t* item = catalogue->itemAt(position)) {
    // Only the two bytes after the name change, so the key and with it the sort order stay intact.
    PutU16(item + kModeNameBytes, selected ? 1 : 0);
  }
}

// Stops at the first complaint. The rules for single names run in list order, and those for the
// whole list follow once every name has passed.
std::string CheckModeNames(const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (name.empty()) return "empty mode name";
    if (name.size() > kModeNameLength) {
      return "mode name longer than 20 characters: \"" + name + "\"";
    }
    for (unsigned char c : name) {
      if (c < 0x20 || c > 0x7E)
        return "mode name with a character that is not printable ASCII: \"" + name + "\"";
      if (c >= 'a' && c <= 'z') return "mode name not in upper case: \"" + name + "\"";
    }
    // front() and back() need a non-empty name, which the first check in the loop ensures.
    if (name.front() == ' ' || name.back() == ' ') {
      return "mode name begins or ends with a blank: \"" + name + "\"";
    }
    if (!seen.insert(name).second) return "mode name listed twice: \"" + name + "\"";
  }
  if (seen.count(kUnknownMode) == 0) return "the mode \"UNKNOWN\" is missing";
  // Duplicates were refused above, so the size counts distinct names.
  if (names.size() < kMinModes) return "fewer than seven mode names";
  return "";
}

// The names come by value because they are sorted in place. The result of each insert is dropped,
// so uniqueness must be settled beforehand.
std::unique_ptr<StringKeyCollection> BuildModeCatalogue(std::vector<std::string> names) {
  // The catalogue's own key order: by byte value, a prefix first.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return StringKeyCollection::compareKeys(a, b) < 0;
  });
  auto catalogue =
      std::make_unique<StringKeyCollection>(static_cast<int>(names.size()), 10, ModeItem::kSize);
  for (const std::string& name : names) {
    ModeItem m;
    SetLengthPrefixedText(m.Name, name);
    Item item = NewItem(ModeItem::kSize);
    m.encodeInto(item.get());
    (void)catalogue->insert(std::move(item));
  }
  return catalogue;
}

}  // namespace pr2250
