// SPDX-License-Identifier: GPL-3.0-or-later
// A notice for the free cells of the status line: pieces of text in the order shown,
// each with a rank that says which gives way first when the room is short.
#pragma once

#include <string>
#include <vector>

namespace toolkit {

// How a piece gives way when the notice does not fit.
enum class Shrink {
  kDrop,     // left out whole
  kCutLeft,  // loses characters at its start, shown as "..", then is left out
  kCutRight  // loses characters at its end, keeping at least three, then is left out
};

struct NoticePart {
  std::string text;  // CP437, with the blanks that part it from the piece before
  int rank = 0;      // the highest rank gives way first; equal ranks from the right
  Shrink shrink = Shrink::kDrop;
};

enum class NoticeTone { kQuiet, kAttention };

struct StatusNotice {
  NoticeTone tone = NoticeTone::kQuiet;
  std::vector<NoticePart> parts;
  // The text with every piece whole.
  std::string text() const;
};

// The notice in at most `room` cells: pieces give way by rank until the rest fits; a
// piece cut from the left keeps its end and at least one character after the "..".
// What still does not fit is cut at `room`.
std::string fitNotice(const StatusNotice& notice, int room);

}  // namespace toolkit
