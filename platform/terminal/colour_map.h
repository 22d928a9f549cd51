// PC text attributes in curses colours: which colour pair and attributes show a
// given attribute byte on a terminal with 16, 8 or no colours.
#pragma once

#include <cstdint>

namespace platform {

enum class ColourDepth {
  kMonochrome,  // no colours: backgrounds as reverse video and underline, bright as bold
  k8,           // 8 colours: bright foregrounds as bold, 64 pairs
  k16,          // 16 colours: bright foregrounds as colours 8-15, 128 pairs
};

// The depth to use given the terminal's COLORS and COLOR_PAIRS.
ColourDepth colourDepthFor(bool hasColours, int colours, int colourPairs);

// The curses colour of a PC colour 0-15 (the PC's blue is 1, curses' is 4).
short cursesColour(int pcColour);

struct CellStyle {
  short pair = 0;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// How to show attribute `attr` (background in the high nibble, foreground in the
// low one). Bit 7 (blink, or bright background) is ignored: the PC shows the
// toolkit's colours with blinking switched off.
CellStyle styleOf(uint8_t attr, ColourDepth depth);

// The number of pairs the depth uses (0 .. count-1). Pair 0 is light grey on
// black, which the terminal must be told with assume_default_colors().
int pairCount(ColourDepth depth);

struct PairColours {
  short foreground;
  short background;
};
// The curses colours to give pair `pair` (1 .. pairCount-1) with init_pair().
PairColours pairColours(int pair, ColourDepth depth);

}  // namespace platform
