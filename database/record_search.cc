// SPDX-License-Identifier: GPL-3.0-or-later
// The query's two kinds, the CP437 fold and the walks over the index.
#include "database/record_search.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "database/frequency_record.h"

namespace pr2250 {
namespace {

// What each CP437 byte from 0x80 on folds to, where it is a letter.
struct Fold {
  // Unsigned, so that bytes from 0x80 on can index the fold table directly.
  uint8_t byte;
  const char* plain;
};
// A byte from 0x80 on without a row here folds to itself.
constexpr Fold kAccentedLetters[] = {
    {0x80, "c"}, {0x81, "u"}, {0x82, "e"}, {0x83, "a"},  {0x84, "a"},  {0x85, "a"}, {0x86, "a"},
    {0x87, "c"}, {0x88, "e"}, {0x89, "e"}, {0x8A, "e"},  {0x8B, "i"},  {0x8C, "i"}, {0x8D, "i"},
    {0x8E, "a"}, {0x8F, "a"}, {0x90, "e"}, {0x91, "ae"}, {0x92, "ae"}, {0x93, "o"}, {0x94, "o"},
    {0x95, "o"}, {0x96, "u"}, {0x97, "u"}, {0x98, "y"},  {0x99, "o"},  {0x9A, "u"}, {0x9F, "f"},
    {0xA0, "a"}, {0xA1, "i"}, {0xA2, "o"}, {0xA3, "u"},  {0xA4, "n"},  {0xA5, "n"}, {0xE1, "ss"},
};

using FoldTable = std::array<std::string, 256>;

// Entries are strings because some letters fold to two, as 0x91 does to "ae". The first loop fills
// all 256 places, with A to Z lowered, and the accented rows then replace theirs, so the order
// matters.
FoldTable buildFoldTable() {
  FoldTable table;
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    table[static_cast<size_t>(c)] = std::string(1, c >= 'A' && c <= 'Z' ? ch - 'A' + 'a' : ch);
  }
  for (const Fold& f : kAccentedLetters) table[f.byte] = f.plain;
  return table;
}

const FoldTable& foldTable() {
  // Built on the first call and shared from then on; the language makes that first initialization
  // safe between threads.
  static const FoldTable table = buildFoldTable();
  return table;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Kilohertz with at most one point, in Hz rounded to 1 Hz; none when it is not such a
// number. Beyond the int32 range it stands at the range's end: the nearest entry is the
// last one anyway.
std::optional<int32_t> kilohertz(std::string_view text) {
  // Without a point, `whole` is all of the text. Only the first point splits, so a second one
  // stays in the fraction and fails the digit test: "1.2.3" leaves "2.3".
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // The digit test passes an empty part, which admits "5." and ".5"; the length check is what
  // refuses a lone ".".
  if (whole.size() + fraction.size() == 0 || !digits(whole) || !digits(fraction)) {
    return std::nullopt;
  }
  int64_t hertz = 0;
  // Capping after each digit keeps the product within 64 bits however long the number is; once at
  // INT32_MAX the value stays there.
  for (char c : whole) hertz = std::min<int64_t>(hertz * 10 + (c - '0'), INT32_MAX);
  hertz = std::min<int64_t>(hertz * 1000, INT32_MAX);
  int64_t scale = 100;
  // Three decimals count 100, 10 and 1 Hz, and the fourth only rounds: 14235.67 gives 14235000 +
  // 600 + 70, and 0.0105 gives 10 + 1 = 11. Later digits cannot change rounding by halves and are
  // ignored.
  for (size_t i = 0; i < fraction.size() && i < 4; ++i, scale /= 10) {
    if (i == 3) {
      if (fraction[i] >= '5') ++hertz;
    } else {
      hertz += (fraction[i] - '0') * scale;
    }
  }
  // The fraction may have lifted a capped value past the range again.
  return static_cast<int32_t>(std::min<int64_t>(hertz, INT32_MAX));
}

// Tries the mode name first, since the index entry holds it, and goes to the record only when that
// fails. The name's length byte is capped to its field, so a damaged one cannot lead past it.
bool holds(const IndexEntry& entry, std::span<const uint8_t> records, std::string_view folded) {
  const std::array<uint8_t, kModeNameBytes>& name = entry.ModeName;
  const std::string_view mode(reinterpret_cast<const char*>(name.data() + 1),
                              std::min<size_t>(name[0], kModeNameBytes - 1));
  if (TextHolds(mode, folded)) return true;
  const size_t at =
      static_cast<size_t>(static_cast<uint16_t>(entry.RecordNumber)) * FrequencyRecord::kSize;
  // A negative record number, or a record not wholly inside `records`, counts as no match; an
  // empty span therefore limits the search to mode names.
  if (entry.RecordNumber < 0 || at + FrequencyRecord::kSize > records.size()) return false;
  const uint8_t* record = records.data() + at;
  // The comment starts with a 16-bit length, low byte first, capped so that the text stays within
  // the comment's capacity.
  const size_t length = std::min<size_t>(
      record[FrequencyRecord::kCommentOffset] | record[FrequencyRecord::kCommentOffset + 1] << 8,
      kCommentCapacity);
  const std::string_view comment(
      reinterpret_cast<const char*>(record + FrequencyRecord::kCommentOffset + 2), length);
  return TextHolds(comment, folded);
}

}  // namespace

std::string FoldForSearch(std::string_view cp437) {
  const FoldTable& table = foldTable();
  std::string folded;
  folded.reserve(cp437.size());
  // The cast is needed where char is signed: 0x82 would otherwise be a negative index.
  for (char c : cp437) folded += table[static_cast<uint8_t>(c)];
  return folded;
}

// Only the first text is folded here. A query passed with capitals, such as "FAX", would never
// match, and an empty one matches everything.
bool TextHolds(std::string_view cp437, std::string_view folded) {
  return FoldForSearch(cp437).find(folded) != std::string::npos;
}

std::optional<FindQuery> ParseFindQuery(std::string_view cp437) {
  const std::string_view text = trimBlanks(cp437);
  if (text.empty()) return std::nullopt;
  FindQuery query;
  // The number is tried first, and an empty optional, not a zero, means text, so "0" is a
  // frequency query. The text branch cannot give an empty fold, as each character folds to at
  // least one.
  if (const std::optional<int32_t> hertz = kilohertz(text)) {
    query.isFrequency = true;
    query.hertz = *hertz;
  } else {
    query.folded = FoldForSearch(text);
  }
  return query;
}

int NearestEntry(const LongKeyCollection& index, int32_t hertz) {
  const int count = index.count();
  if (count == 0) return -1;
  // The entry at this position is the first not below `hertz`, and the one before it is below. The
  // two returns that follow leave only positions with a neighbour on either side.
  const int above = index.find(hertz).position;
  if (above == 0) return 0;
  if (above == count) return count - 1;
  // Widened to 64 bits, as the distance between two int32 values can exceed int32. On a tie `up <=
  // down` picks the higher entry.
  const int64_t up = static_cast<int64_t>(index.itemAt(above)->Frequency) - hertz;
  const int64_t down = hertz - static_cast<int64_t>(index.itemAt(above - 1)->Frequency);
  return up <= down ? above : above - 1;
}

int FindTextMatch(const LongKeyCollection& index, std::span<const uint8_t> records, int from,
                  std::string_view folded) {
  const int count = index.count();
  if (count == 0) return -1;
  // Starting from -1 makes entry 0 the first one tried; a position beyond the end counts as the
  // last entry.
  const int start = std::clamp(from, -1, count - 1);
  for (int step = 1; step <= count; ++step) {
    // With 4 entries and start 2 the order is 3, 0, 1, 2: the final step comes back to the start
    // itself.
    const int position = (start + step) % count;
    if (holds(*index.itemAt(position), records, folded)) return position;
  }
  return -1;
}

}  // namespace pr2250
