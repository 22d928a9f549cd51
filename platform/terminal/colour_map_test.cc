// PC attributes onto curses colour pairs.
#include "platform/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(ColourMapTest, PcColoursInCursesOrder) {
  const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(cursesColour(pc), expected[pc]) << pc;
}

TEST(ColourMapTest, DepthFromTheTerminal) {
  EXPECT_EQ(colourDepthFor(true, 256, 65536), ColourDepth::k16);
  EXPECT_EQ(colourDepthFor(true, 16, 256), ColourDepth::k16);
  EXPECT_EQ(colourDepthFor(true, 16, 64), ColourDepth::k8);
  EXPECT_EQ(colourDepthFor(true, 8, 64), ColourDepth::k8);
  EXPECT_EQ(colourDepthFor(true, 8, 63), ColourDepth::kMonochrome);
  EXPECT_EQ(colourDepthFor(false, 0, 0), ColourDepth::kMonochrome);
}

// Given every attribute without blink, each depth should pick a pair within its
// count whose colours are the attribute's, one pair per colour combination.
TEST(ColourMapTest, EveryAttributeGetsItsOwnPairWithItsColours) {
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k8}) {
    const int foregrounds = depth == ColourDepth::k16 ? 16 : 8;
    std::set<short> pairs;
    for (int attr = 0; attr < 0x80; ++attr) {
      const CellStyle style = styleOf(static_cast<uint8_t>(attr), depth);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, pairCount(depth));
      EXPECT_EQ(style.bold, depth == ColourDepth::k8 && (attr & 8) != 0) << attr;
      EXPECT_FALSE(style.reverse);
      if (style.pair != 0) {
        const PairColours colours = pairColours(style.pair, depth);
        EXPECT_EQ(colours.foreground, cursesColour(attr & (foregrounds - 1))) << attr;
        EXPECT_EQ(colours.background, cursesColour(attr >> 4)) << attr;
      }
      pairs.insert(style.pair);
    }
    EXPECT_EQ(static_cast<int>(pairs.size()), pairCount(depth));
  }
}

TEST(ColourMapTest, DefaultGreyOnBlackIsPairZero) {
  EXPECT_EQ(styleOf(0x07, ColourDepth::k16).pair, 0);
  EXPECT_EQ(styleOf(0x07, ColourDepth::k8).pair, 0);
  EXPECT_EQ(styleOf(0x0F, ColourDepth::k8), (CellStyle{0, true, false}));
}

TEST(ColourMapTest, BlinkBitIsIgnored) {
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k8, ColourDepth::kMonochrome}) {
    for (int attr = 0; attr < 0x80; ++attr) {
      EXPECT_EQ(styleOf(static_cast<uint8_t>(attr | 0x80), depth),
                styleOf(static_cast<uint8_t>(attr), depth));
    }
  }
}

TEST(ColourMapTest, MonochromeUsesBoldAndReverse) {
  EXPECT_EQ(styleOf(0x07, ColourDepth::kMonochrome), (CellStyle{0, false, false}));
  EXPECT_EQ(styleOf(0x0F, ColourDepth::kMonochrome), (CellStyle{0, true, false}));
  EXPECT_EQ(styleOf(0x70, ColourDepth::kMonochrome), (CellStyle{0, false, true}));
  EXPECT_EQ(styleOf(0x3F, ColourDepth::kMonochrome), (CellStyle{0, true, false}));
}

}  // namespace
}  // namespace platform
