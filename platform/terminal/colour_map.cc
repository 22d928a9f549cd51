// SPDX-License-Identifier: GPL-3.0-or-later
// The mapping of PC colours onto curses colour pairs, the palettes terminals show,
// and the stand-ins that keep text legible where a palette draws it too faintly.
#include "platform/terminal/colour_map.h"

#include <array>
#include <cmath>
#include <utility>

namespace platform {
namespace {

// PC order: black, blue, green, cyan, red, magenta, brown, grey; curses swaps
// blue with red and cyan with brown.
constexpr std::array<short, 8> kCursesOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<uint32_t, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The nearest of xterm's 256 colours to each VGA colour.
constexpr std::array<int, 16> kNearest256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                             240, 63, 83, 87, 203, 207, 227, 231};
// xterm's default colours 0-15, in curses order.
constexpr std::array<uint32_t, 16> kXterm16 = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr std::array<int, 6> kCubeSteps = {0, 95, 135, 175, 215, 255};

// Terminfo entries with RGB colours send colour numbers below 8 as the terminal's own
// eight (SGR 30-37): black goes out as the darkest grey instead, which reads the same.
constexpr uint32_t kDirectBlack = 0x010101;

// Foregrounds per background row of the pair numbering.
int foregroundsOf(ColourDepth depth) { return depth == ColourDepth::k8 ? 8 : 16; }

bool hasOwnRgb(ColourDepth depth) {
  return depth == ColourDepth::k256 || depth == ColourDepth::kDirect;
}

// At 8 and 16 colours pair numbers are background * foregrounds + foreground, with
// the low three bits flipped so that grey on black, the terminal's default, is pair 0.
constexpr int kDefaultFlip = 7;

// Stand-ins, found with the contrast table test: each pair of colours below 2:1 in
// the palette the depth implies gets a foreground that reaches it, on the same
// background. Hot letters become red, as the menu bar's are; highlighted text
// (white, bright cyan) becomes blue, or magenta for the default button, so that the
// normal, default, selected and hot looks of a control stay apart.
using StandIn = std::pair<uint8_t, uint8_t>;
constexpr StandIn kStandIns256[] = {
    {0x7A, 0x70},  // the close icon's bright green on grey
    {0x37, 0x30},  // a cyan window's passive frame and title
};
constexpr StandIn kStandIns16[] = {
    {0x7A, 0x70},  // close icon
    {0x7E, 0x74},  // hot letter of a label
    {0x7F, 0x71},  // active frame and title, selected label, focused readout box
    {0x2B, 0x21},  // default button's text
    {0x28, 0x21},  // disabled item in the selected menu entry
    {0x3F, 0x31},  // focused cluster item
    {0x3E, 0x34},  // hot letter of a cluster, selected list line, unfocused scan cursor
    {0x37, 0x30},  // a cyan window's passive frame and title
    {0x3A, 0x30},  // a cyan window's close icon
};
// A bright foreground is sent as its dark colour in bold, which one terminal draws dark
// and another bright: each stand-in reads in both looks. Those that keep the bright bit
// are bold.
constexpr StandIn kStandIns8[] = {
    {0x08, 0x07},  // shadow: dark grey on black is black on black
    {0x7A, 0x70}, {0x7E, 0x74}, {0x7F, 0x71},
    {0x2F, 0x29},  // selected button, input selection, focused list line, digit cursor
    {0x2E, 0x24},  // hot letter of a button, marked scan cursor
    {0x2B, 0x25},  // default button's text
    {0x28, 0x21},  // disabled item in the selected menu entry
    {0x3F, 0x39}, {0x3E, 0x3C}, {0x37, 0x30},
    {0x3A, 0x30}, {0x1C, 0x4F},  // bright red on blue: a fault, as white on red
};

template <size_t N>
uint8_t lookUp(const StandIn (&table)[N], uint8_t attr) {
  for (const StandIn& s : table) {
    if (s.first == attr) return s.second;
  }
  return attr;
}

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

double relativeLuminance(uint32_t rgb) {
  const auto linear = [](uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}

}  // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int colourPairs, bool directRgb) {
  if (!hasColours) return ColourDepth::kMonochrome;
  if (directRgb && colours >= 0x1000000 && colourPairs >= 129) return ColourDepth::kDirect;
  if (colours >= 256 && colourPairs >= 129) return ColourDepth::k256;
  if (colours >= 16 && colourPairs >= 128) return ColourDepth::k16;
  if (colours >= 8 && colourPairs >= 64) return ColourDepth::k8;
  return ColourDepth::kMonochrome;
}

short cursesColour(int pcColour) {
  const short base = kCursesOfPc[pcColour & 7];
  return static_cast<short>((pcColour & 8) ? base + 8 : base);
}

uint32_t vgaRgb(int pcColour) { return kVga[pcColour & 15]; }

int nearest256(int pcColour) { return kNearest256[pcColour & 15]; }

uint32_t xtermRgb(int index) {
  if (index < 16) return kXterm16[index];
  if (index < 232) {
    const int i = index - 16;
    return static_cast<uint32_t>(kCubeSteps[i / 36] << 16 | kCubeSteps[i / 6 % 6] << 8 |
                                 kCubeSteps[i % 6]);
  }
  const auto grey = static_cast<uint32_t>(8 + 10 * (index - 232));
  return grey << 16 | grey << 8 | grey;
}

uint32_t shownRgb(int pcColour, ColourDepth depth, bool foreground, BoldLook bold) {
  switch (depth) {
    case ColourDepth::kDirect:
      return vgaRgb(pcColour);
    case ColourDepth::k256:
      return xtermRgb(nearest256(pcColour));
    case ColourDepth::k8:
      if (foreground && bold == BoldLook::kBright) break;
      return kXterm16[cursesColour(pcColour & 7)];
    case ColourDepth::k16:
    case ColourDepth::kMonochrome:
      break;
  }
  return kXterm16[cursesColour(foreground ? pcColour : pcColour & 7)];
}

double contrastRatio(uint32_t one, uint32_t other) {
  double a = relativeLuminance(one);
  double b = relativeLuminance(other);
  if (a < b) std::swap(a, b);
  return (a + 0.05) / (b + 0.05);
}

uint8_t standInFor(uint8_t attr, ColourDepth depth) {
  attr &= 0x7F;
  switch (depth) {
    case ColourDepth::kDirect:
    case ColourDepth::k256:
      return lookUp(kStandIns256, attr);
    case ColourDepth::k16:
      return lookUp(kStandIns16, attr);
    case ColourDepth::k8:
      return lookUp(kStandIns8, attr);
    case ColourDepth::kMonochrome:
      break;
  }
  return attr;
}

CellStyle styleOf(uint8_t attr, ColourDepth depth) {
  attr = standInFor(attr, depth);
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  const bool bright = (foreground & 8) != 0;
  switch (depth) {
    case ColourDepth::kDirect:
    case ColourDepth::k256:
      return {static_cast<short>(background * 16 + foreground + 1), false, false};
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
  if (hasOwnRgb(depth)) return 16 * 8 + 1;
  return foregroundsOf(depth) * 8;
}

PairColours pairColours(int pair, ColourDepth depth) {
  if (hasOwnRgb(depth)) {
    const int foreground = (pair - 1) % 16;
    const int background = (pair - 1) / 16;
    if (depth == ColourDepth::k256) return {nearest256(foreground), nearest256(background)};
    const auto direct = [](int pc) {
      const uint32_t rgb = vgaRgb(pc);
      return static_cast<int>(rgb == 0 ? kDirectBlack : rgb);
    };
    return {direct(foreground), direct(background)};
  }
  const int index = pair ^ kDefaultFlip;
  const int n = foregroundsOf(depth);
  return {cursesColour(index % n), cursesColour(index / n)};
}

}  // namespace platform
