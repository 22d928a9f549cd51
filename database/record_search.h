// SPDX-License-Identifier: GPL-3.0-or-later
// Finding entries of the frequency database: a query that is a number of kilohertz finds
// the nearest frequency; any other text is looked for in the mode names and comments,
// without regard to case, CP437 letters with accents counting as their plain letters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "database/keyed_collection.h"

namespace pr2250 {

struct FindQuery {
  bool isFrequency = false;
  int32_t hertz = 0;   // a frequency query: the kilohertz typed, in Hz (rounded to 1 Hz)
  std::string folded;  // a text query: the text folded as FoldForSearch does
};

// The query a typed text stands for (blanks at either end do not count): digits with at
// most one point are a frequency in kHz ("14235.67"), anything else is text. None for a
// text with nothing but blanks.
std::optional<FindQuery> ParseFindQuery(std::string_view cp437);

// CP437 text as it is compared: letters in lower case, accented letters as their plain
// ones (0x82 e-acute as "e", 0x8E A-diaeresis as "a", 0xE1 sharp s as "ss").
std::string FoldForSearch(std::string_view cp437);

// Whether CP437 `text` holds the folded query.
bool TextHolds(std::string_view cp437, std::string_view folded);

// The position of the entry of `index` whose frequency is nearest `hertz` (the higher of
// two equally near); -1 for an empty index.
int NearestEntry(const LongKeyCollection& index, int32_t hertz);

// The first entry after position `from`, going round the index (`from` itself last),
// whose mode name or comment holds `folded`. `records` is the whole record file, as read
// by FrequencyRecordFile::tryReadAll; where it lacks an entry's record (unreadable, or
// empty after a failed read) only the mode name is compared. -1 when nothing matches.
int FindTextMatch(const LongKeyCollection& index, std::span<const uint8_t> records, int from,
                  std::string_view folded);

}  // namespace pr2250
