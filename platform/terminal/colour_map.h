// SPDX-License-Identifier: GPL-3.0-or-later
// PC text attributes in curses colours: which colour pair and attributes show a
// given attribute byte on a terminal with direct, 256, 16, 8 or no colours, and the
// stand-ins for colours such a terminal would draw too much alike to read.
#pragma once

#include <cstdint>

namespace platform {

enum class ColourDepth {
  kMonochrome,  // no colours: backgrounds as reverse video and underline, bright as bold
  k8,           // 8 colours: bright foregrounds as bold, 64 pairs
  k16,          // 16 colours: bright foregrounds as colours 8-15, 128 pairs
  k256,         // 256 colours: the PC's colours as the nearest of the 256, 129 pairs
  kDirect,      // colours as RGB values (terminfo's RGB): the PC's colours exactly
};

// The depth to use given the terminal's COLORS and COLOR_PAIRS, and whether its
// terminfo entry takes colours as RGB values.
ColourDepth colourDepthFor(bool hasColours, int colours, int colourPairs, bool directRgb = false);

// The curses colour of a PC colour 0-15 on an 8- or 16-colour terminal (the PC's
// blue is 1, curses' is 4).
short cursesColour(int pcColour);

// The PC's VGA text palette as 0xRRGGBB, and the nearest of xterm's 256 colours.
uint32_t vgaRgb(int pcColour);
int nearest256(int pcColour);
// The RGB value of entry `index` of xterm's 256-colour table (0-15: xterm's defaults).
uint32_t xtermRgb(int index);

// How an 8-colour terminal draws the bold it is given for a bright foreground: in the
// dark colour (bold as a heavier face only), or in the bright one (xterm's default, and
// screen's).
enum class BoldLook { kDark, kBright };

// The RGB value a terminal of `depth` shows for PC colour `pcColour` as a foreground
// (or as a background): the VGA value (direct), the 256 table's nearest (256), or
// xterm's default colours, which is what most terminals ship (16; 8, where a bright
// foreground is drawn as `bold` says).
uint32_t shownRgb(int pcColour, ColourDepth depth, bool foreground,
                  BoldLook bold = BoldLook::kDark);

// WCAG's contrast ratio of two 0xRRGGBB colours, 1 to 21.
double contrastRatio(uint32_t one, uint32_t other);

// The attribute drawn for `attr` (blink bit cleared) at `depth`: itself, or a
// stand-in whose foreground keeps the text legible where the terminal shows the
// foreground and background too much alike, chosen so that attributes the screen
// tells apart stay apart.
uint8_t standInFor(uint8_t attr, ColourDepth depth);

struct CellStyle {
  short pair = 0;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// How to show attribute `attr` (background in the high nibble, foreground in the
// low one), stand-ins included. Bit 7 (blink, or bright background) is ignored: the
// PC shows the toolkit's colours with blinking switched off.
CellStyle styleOf(uint8_t attr, ColourDepth depth);

// The number of pairs the depth uses (0 .. count-1). At 8 and 16 colours pair 0 is
// light grey on black, which the terminal must be told with assume_default_colors();
// at 256 and direct colours pair 0 is not used, so no cell shows the terminal's own
// default colours.
int pairCount(ColourDepth depth);

struct PairColours {
  int foreground;
  int background;
};
// The curses colours (RGB values at kDirect) to give pair `pair` (1 .. pairCount-1)
// with init_extended_pair().
PairColours pairColours(int pair, ColourDepth depth);

}  // namespace platform
