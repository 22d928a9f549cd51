// The mapping of PC colours onto curses colour pairs.
#include "platform/terminal/colour_map.h"

#include <array>

namespace platform {
namespace {

// PC order: black, blue, green, cyan, red, magenta, brown, grey; curses swaps
// blue with red and cyan with brown.
constexpr std::array<short, 8> kCursesOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Foregrounds per background row of the pair numbering.
int foregroundsOf(ColourDepth depth) { return depth == ColourDepth::k16 ? 16 : 8; }

// Pair numbers are background * foregrounds + foreground, with the low three bits
// flipped so that grey on black, the terminal's default, is pair 0.
constexpr int kDefaultFlip = 7;

// Without colours each background gets a look of its own, so that what the
// screen tells apart by colour alone (an input line and its selection, the
// digit cursor, the focused list line) still differs: the dark ones plain,
// green (the colour of what is selected or focused) reverse and underlined,
// the other light ones reverse.
struct MonochromeLook {
  bool reverse;
  bool underline;
};
constexpr std::array<MonochromeLook, 8> kMonochromeBackgrounds = {{
    {false, false},  // black
    {false, false},  // blue
    {true, true},    // green
    {true, false},   // cyan
    {true, false},   // red
    {true, false},   // magenta
    {true, false},   // brown
    {true, false},   // grey
}};
constexpr int kDarkGrey = 8;

CellStyle monochromeStyle(int foreground, int background) {
  const MonochromeLook look = kMonochromeBackgrounds[background];
  const bool bold = (foreground & 8) != 0 && foreground != kDarkGrey;
  return {0, bold, look.reverse, look.underline};
}

}  // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int colourPairs) {
  if (hasColours && colours >= 16 && colourPairs >= 128) return ColourDepth::k16;
  if (hasColours && colours >= 8 && colourPairs >= 64) return ColourDepth::k8;
  return ColourDepth::kMonochrome;
}

short cursesColour(int pcColour) {
  const short base = kCursesOfPc[pcColour & 7];
  return static_cast<short>((pcColour & 8) ? base + 8 : base);
}

CellStyle styleOf(uint8_t attr, ColourDepth depth) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  const bool bright = (foreground & 8) != 0;
  switch (depth) {
    case ColourDepth::k16:
      return {static_cast<short>((background * 16 + foreground) ^ kDefaultFlip), false, false};
    case ColourDepth::k8:
      return {static_cast<short>((background * 8 + (foreground & 7)) ^ kDefaultFlip), bright,
              false};
    case ColourDepth::kMonochrome:
      break;
  }
  return monochromeStyle(foreground, background);
}

int pairCount(ColourDepth depth) {
  if (depth == ColourDepth::kMonochrome) return 1;
  return foregroundsOf(depth) * 8;
}

PairColours pairColours(int pair, ColourDepth depth) {
  const int index = pair ^ kDefaultFlip;
  const int n = foregroundsOf(depth);
  return {cursesColour(index % n), cursesColour(index / n)};
}

}  // namespace platform
