// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the rows of a list file into one shape, whatever its format: frequency, mode,
// comment and whatever receiver setting the format gives. Checking them against the
// database is the importer's job.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbtool/formats.h"

namespace pr2250::dbtool {

struct SourceRow {
  int line = 0;  // where the row starts in the file, from 1
  // How the report names the row where a line number tells nothing (SDR++ writes its
  // whole list on one line): "bookmark \"FT8 40m\"". Empty: "line N".
  std::string label;
  std::string problem;     // why the row cannot be read; nothing else counts then
  int64_t frequency = 0;   // Hz, any fraction of a hertz cut off
  bool wholeHertz = true;  // false when the file gives a fraction of a hertz
  // Modes the row names (gqrx tags, our mode column); the first in the catalogue counts.
  std::vector<std::u32string> modes;
  // The modes are gqrx tags, which users give by category ("Utility", "Broadcast"): when
  // none is a catalogue mode, the row's radio mode stands in instead of a refusal.
  bool modesAreTags = false;
  // CHIRP's Comment column, where we write the mode: a first line the catalogue holds is
  // the mode, the rest are further comment lines.
  std::u32string modeOrComment;
  // The mode the format's own mode field names, as its users write it (CHIRP's Mode,
  // gqrx's Modulation, SDR++'s mode number by name, EiBi's language column): the
  // catalogue mode of that name, or of the name it stands for, when nothing before
  // names one. FM, digital modes and no demodulation the receiver cannot receive.
  std::u32string radioMode;
  // A schedule lists a frequency once per broadcast: its repeats are summed up in one
  // line of the report, not named one by one.
  bool repeatsExpected = false;
  std::u32string comment;  // lines separated by '\n'
  // The comment is a peer's name field, where we write the mode when the entry has no
  // comment: a name that is just the row's mode is no comment.
  bool nameMayBeMode = false;
  bool cutToFit = false;  // a comment over 80 bytes is cut instead of refused
  std::optional<uint16_t> receiverMode, filter, agc, classFlags, scanMark;
  std::optional<int32_t> bfo;
};

// Hands the rows of `bytes` to `take` one by one in file order, so that no table of
// them all need be kept. Returns false with `error` when the file as a whole cannot be
// read as `format` (no header, a broken quote or JSON text), which may be found after
// rows were handed over: they count for nothing then.
using RowSink = std::function<void(SourceRow&&)>;
[[nodiscard]] bool ReadSourceRows(Format format, std::string_view bytes, const RowSink& take,
                                  std::string* error);

// The rows of `bytes` in file order; false with `error` as above.
[[nodiscard]] bool ReadSourceRows(Format format, std::string_view bytes,
                                  std::vector<SourceRow>* rows, std::string* error);

// The format a file's first bytes show: gqrx's tag header, CHIRP's or EiBi's header line,
// a JSON object; our CSV otherwise.
Format GuessFormat(std::string_view bytes);

// A decimal number scaled by 10^`scale` ("7.074", 6 -> 7074000). `whole` tells whether
// no digit was lost. nullopt when it is not a decimal number or has more than 18 digits
// once scaled.
std::optional<int64_t> ParseScaled(std::string_view text, int scale, bool* whole);

}  // namespace pr2250::dbtool
