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

TEST(ColourMapTest, MonochromeUsesBoldReverseAndUnderline) {
  EXPECT_EQ(styleOf(0x07, ColourDepth::kMonochrome), (CellStyle{0, false, false, false}));
  EXPECT_EQ(styleOf(0x0F, ColourDepth::kMonochrome), (CellStyle{0, true, false, false}));
  EXPECT_EQ(styleOf(0x70, ColourDepth::kMonochrome), (CellStyle{0, false, true, false}));
  EXPECT_EQ(styleOf(0x2F, ColourDepth::kMonochrome), (CellStyle{0, true, true, true}));
  EXPECT_EQ(styleOf(0x78, ColourDepth::kMonochrome), (CellStyle{0, false, true, false}))
      << "dark grey is no highlight";
}

// Given the attributes that the screen tells apart by colour alone, a terminal
// without colours should still show each pair differently.
TEST(ColourMapTest, MonochromeKeepsApartWhatOnlyColourSeparates) {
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
