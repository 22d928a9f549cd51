// SPDX-License-Identifier: GPL-3.0-or-later
// PC attributes onto curses colour pairs.
#include "platform/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Checks how PC attribute bytes become curses pairs, from the choice of depth to the colours a
// pair stands for. The central test sends each attribute through standInFor() and styleOf(), then
// turns the pair back into colours with pairColours(), so the two directions of the numbering must
// agree. Other tests recompute the nearest-colour table and cover contrast, the blink bit and the
// looks used without colours.
TEST(ColourMapTest, PcColoursInCursesOrder) {
  const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(cursesColour(pc), expected[pc]) << pc;
}

TEST(ColourMapTest, DepthFromTheTerminal) {
  EXPECT_EQ(colourDepthFor(true, 0x1000000, 65536, true), ColourDepth::kDirect);
  EXPECT_EQ(colourDepthFor(true, 0x1000000, 65536, false), ColourDepth::k256);
  EXPECT_EQ(colourDepthFor(true, 256, 65536, true), ColourDepth::k256) << "RGB needs 2^24";
  EXPECT_EQ(colourDepthFor(true, 256, 65536), ColourDepth::k256);
  // 256 colours need 8 * 16 pairs plus the unused pair 0, so 128 is one too few and the depth
  // drops to 16 colours.
  EXPECT_EQ(colourDepthFor(true, 256, 128), ColourDepth::k16);
  EXPECT_EQ(colourDepthFor(true, 16, 256), ColourDepth::k16);
  // The pairs can be the limit too: 16 colours need 128 of them, 64 are enough for 8.
  EXPECT_EQ(colourDepthFor(true, 16, 64), ColourDepth::k8);
  EXPECT_EQ(colourDepthFor(true, 8, 64), ColourDepth::k8);
  EXPECT_EQ(colourDepthFor(true, 8, 63), ColourDepth::kMonochrome);
  EXPECT_EQ(colourDepthFor(false, 0, 0), ColourDepth::kMonochrome);
}

// Given every attribute without blink, each depth should pick a pair within its
// count whose colours are those of the attribute drawn (itself or its stand-in), one
// pair per colour combination.
TEST(ColourMapTest, EveryAttributeGetsAPairWithTheColoursOfWhatIsDrawn) {
  // kMonochrome is left out because its styles all use pair 0.
  for (ColourDepth depth :
       {ColourDepth::kDirect, ColourDepth::k256, ColourDepth::k16, ColourDepth::k8}) {
    const int foregrounds = depth == ColourDepth::k8 ? 8 : 16;
    std::set<short> pairs;
    for (int attr = 0; attr < 0x80; ++attr) {
      const uint8_t drawn = standInFor(static_cast<uint8_t>(attr), depth);
      const CellStyle style = styleOf(static_cast<uint8_t>(attr), depth);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, pairCount(depth));
      EXPECT_EQ(style.bold, depth == ColourDepth::k8 && (drawn & 8) != 0) << attr;
      EXPECT_FALSE(style.reverse);
      // Pair 0 has no entry to compare, as pairColours() takes pairs from 1 up. At 8 colours 0x0F
      // lands here as well as 0x07, since the mask drops the bright bit.
      if (style.pair == 0) {
        EXPECT_EQ(drawn & (foregrounds - 1), 0x07) << "only grey on black is the default";
        continue;
      }
      // At 8 colours 0x7F is drawn as 0x71: (7 * 8 + 1) ^ 7 is pair 62, and 62 ^ 7 = 57 gives back
      // foreground 1 and background 7.
      const PairColours colours = pairColours(style.pair, depth);
      const int fg = drawn & (foregrounds - 1);
      const int bg = drawn >> 4;
      switch (depth) {
        case ColourDepth::kDirect:
          // Direct black is sent as 0x010101 instead of 0. Setting the lowest bit of each channel
          // on both sides lets that one difference pass.
          EXPECT_EQ(static_cast<uint32_t>(colours.foreground) | 0x010101, vgaRgb(fg) | 0x010101);
          EXPECT_EQ(static_cast<uint32_t>(colours.background) | 0x010101, vgaRgb(bg) | 0x010101);
          EXPECT_GE(colours.foreground, 8) << "below 8 would be the terminal's own colours";
          EXPECT_GE(colours.background, 8);
          break;
        case ColourDepth::k256:
          EXPECT_EQ(colours.foreground, nearest256(fg)) << attr;
          EXPECT_EQ(colours.background, nearest256(bg)) << attr;
          break;
        default:
          EXPECT_EQ(colours.foreground, cursesColour(fg)) << attr;
          EXPECT_EQ(colours.background, cursesColour(bg)) << attr;
      }
      pairs.insert(style.pair);
    }
    EXPECT_LE(static_cast<int>(pairs.size()), pairCount(depth));
  }
}

// The nearest of the 256 to each VGA colour, found by distance over the whole table.
TEST(ColourMapTest, NearestOfThe256IsTheClosestToTheVgaColour) {
  const auto distance = [](uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
      // The channels are cast to int before subtracting, since an unsigned difference below zero
      // would wrap. VGA blue 0x0000AA against entry 19, 0x0000AF, differs by 5 in one channel, a
      // distance of 25.
      const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
      sum += d * d;
    }
    return sum;
  };
  for (int pc = 0; pc < 16; ++pc) {
    // The search starts at 16, the first entry of the colour cube, because the table under test
    // names none of the first sixteen.
    int best = 16;
    for (int i = 16; i < 256; ++i) {
      if (distance(xtermRgb(i), vgaRgb(pc)) < distance(xtermRgb(best), vgaRgb(pc))) best = i;
    }
    // Distances are compared, not indices, so an equally near entry would also be right.
    EXPECT_EQ(distance(xtermRgb(nearest256(pc)), vgaRgb(pc)), distance(xtermRgb(best), vgaRgb(pc)))
        << "PC colour " << pc << ": " << nearest256(pc) << " or " << best;
  }
}

TEST(ColourMapTest, ContrastRatioFollowsWcag) {
  // White has luminance 1 and black 0, so the ratio is 1.05 / 0.05 = 21.
  EXPECT_DOUBLE_EQ(contrastRatio(0xFFFFFF, 0x000000), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(0x123456, 0x123456), 1.0);
  EXPECT_NEAR(contrastRatio(0xFFFFFF, 0xE5E5E5), 1.26, 0.01);
  EXPECT_NEAR(contrastRatio(0xFFFFFF, 0xAAAAAA), 2.32, 0.01);
  // The lighter colour is put on top whichever comes first, so the order of the arguments must not
  // matter.
  EXPECT_DOUBLE_EQ(contrastRatio(0x0000AA, 0xFFFF55), contrastRatio(0xFFFF55, 0x0000AA));
}

TEST(ColourMapTest, DefaultGreyOnBlackIsPairZero) {
  // Here the pair is 0 * 16 + 7 + 1 = 8; at 16 colours it is 7 ^ 7 = 0.
  EXPECT_NE(styleOf(0x07, ColourDepth::k256).pair, 0) << "256 colours name every colour";
  EXPECT_EQ(styleOf(0x07, ColourDepth::k16).pair, 0);
  EXPECT_EQ(styleOf(0x07, ColourDepth::k8).pair, 0);
  EXPECT_EQ(styleOf(0x0F, ColourDepth::k8), (CellStyle{0, true, false}));
}

TEST(ColourMapTest, BlinkBitIsIgnored) {
  for (ColourDepth depth : {ColourDepth::kDirect, ColourDepth::k256, ColourDepth::k16,
                            ColourDepth::k8, ColourDepth::kMonochrome}) {
    for (int attr = 0; attr < 0x80; ++attr) {
      EXPECT_EQ(styleOf(static_cast<uint8_t>(attr | 0x80), depth),
                styleOf(static_cast<uint8_t>(attr), depth));
    }
  }
}

TEST(ColourMapTest, MonochromeUsesBoldReverseAndUnderline) {
  EXPECT_EQ(styleOf(0x07, ColourDepth::kMonochrome), (CellStyle{0, false, false, false}));
  EXPECT_EQ(styleOf(0x0F, ColourDepth::kMonochrome), (CellStyle{0, true, false, false}));
  EXPECT_EQ(styleOf(0x70, ColourDepth::kMonochrome), (CellStyle{0, false, true, false}));
  // Bold comes from the bright foreground, reverse and underline from the green background.
  EXPECT_EQ(styleOf(0x2F, ColourDepth::kMonochrome), (CellStyle{0, true, true, true}));
  EXPECT_EQ(styleOf(0x78, ColourDepth::kMonochrome), (CellStyle{0, false, true, false}))
      << "dark grey is no highlight";
}

// Given the attributes that the screen tells apart by colour alone, a terminal
// without colours should still show each pair differently.
TEST(ColourMapTest, MonochromeKeepsApartWhatOnlyColourSeparates) {
  // Each row needs a difference in bold, reverse or underline, since the pair is 0 for both. 0x2F
  // and 0x3E are both bold and reversed, so only green's underline separates them; the same holds
  // for 0x70 and 0x20, neither of them bold.
  const struct {
    const char* what;
    uint8_t one;
    uint8_t other;
  } pairs[] = {
      {"digit cursor in the frequency readout", 0x2F, 0x1F},
      {"focused and unfocused cluster", 0x3F, 0x30},
      {"input line and its selection", 0x1F, 0x2F},
      {"input line on its dialog", 0x1F, 0x70},
      {"selected and normal list line", 0x3E, 0x30},
      {"focused and selected list line", 0x2F, 0x3E},
      {"active and passive frame", 0x7F, 0x70},
      {"menu bar and its selected item", 0x70, 0x20},
  };
  for (const auto& p : pairs) {
    EXPECT_NE(styleOf(p.one, ColourDepth::kMonochrome), styleOf(p.other, ColourDepth::kMonochrome))
        << p.what;
  }
}

}  // namespace
}  // namespace platform
