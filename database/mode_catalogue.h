// SPDX-License-Identifier: GPL-3.0-or-later
// The transmission-mode catalogue: the modes a database record may name, read once from
// TRANSMIS.MOD at start-up. Only the scan selections change while the program runs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/frequency_record.h"
#include "database/keyed_collection.h"
#include "platform/system/data_dir.h"

namespace pr2250 {

inline constexpr const char* kModeCatalogueFileName = "TRANSMIS.MOD";
inline constexpr size_t kModeNameLength = 20;
inline constexpr size_t kMinModes = 7;
inline constexpr const char* kUnknownMode = "UNKNOWN";

struct ModeItem {
  static constexpr size_t kSize = 23;

  std::array<uint8_t, kModeNameBytes> Name{};  // length byte, 20 characters; the key
  uint16_t Selected = 0;                       // nonzero: selected for scanning

  std::string name() const { return LengthPrefixedText(Name); }
  // Reads the first 23 bytes of a catalogue item; writes them back.
  static ModeItem decodeFrom(const uint8_t* block);
  void encodeInto(uint8_t* block) const;
};

// Start-up: reads TRANSMIS.MOD. Returns null when the file is missing, read-only, short,
// foreign (not a StringKeyCollection), malformed (an item size below 23), or its first
// word is 0: a vital file missing.
std::unique_ptr<StringKeyCollection> LoadModeCatalogue(platform::DataDir& dir);
// The same for the tools, which change no file: TRANSMIS.MOD is opened for reading only,
// so a read-only one is read too.
std::unique_ptr<StringKeyCollection> ReadModeCatalogue(platform::DataDir& dir);

// Catalogue helpers; for a null catalogue (none loaded) they behave as for an empty one.
int ModeCount(const StringKeyCollection* catalogue);
// Binary search in key order: the first mode whose name is not less than `name` (or
// ModeCount()), and whether that name equals `name` exactly (case matters).
FindResult FindMode(const StringKeyCollection* catalogue, std::string_view name);
// The mode at `position`; an empty item when the position is out of range.
ModeItem ModeAt(const StringKeyCollection* catalogue, int position);
std::string ModeNameAt(const StringKeyCollection* catalogue, int position);
bool ModeSelectedAt(const StringKeyCollection* catalogue, int position);
// Sets the scan selection (stored as 1 or 0); out of range does nothing.
void SetModeSelectedAt(StringKeyCollection* catalogue, int position, bool selected);

// Why a list of names cannot be a catalogue ("" when it can): each name non-empty, at
// most 20 characters of printable ASCII without lower-case letters or blanks at either
// end, no name twice, "UNKNOWN" present, at least seven names.
std::string CheckModeNames(const std::vector<std::string>& names);
// A catalogue of the names, sorted by byte value, nothing selected: 23-byte items, limit
// the number of names, delta 10. The names must pass CheckModeNames.
std::unique_ptr<StringKeyCollection> BuildModeCatalogue(std::vector<std::string> names);

}  // namespace pr2250
