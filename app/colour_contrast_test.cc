// SPDX-License-Identifier: GPL-3.0-or-later
// The contrast table: every foreground/background pair the console's palettes and
// fixed colours produce, drawn as each class of terminal draws it, stand-ins included,
// reaches 2:1 (WCAG), and the looks the screen tells apart stay apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "panel/bfo_readout.h"
#include "panel/frequency_readout.h"
#include "platform/terminal/colour_map.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/view.h"
#include "scan/mode_mark_list.h"

namespace pr2250 {
namespace {

using platform::ColourDepth;

constexpr double kLeastContrast = 2.0;
constexpr uint8_t kShadowAttr = 0x08;  // what a window's shadow draws over
constexpr uint8_t kScreenDefault = 0x07;

using platform::BoldLook;

struct TerminalClass {
  const char* name;
  ColourDepth depth;
  BoldLook bold = BoldLook::kDark;
};
// 8-colour terminals draw the bold of a bright foreground dark or bright: both count.
constexpr TerminalClass kClasses[] = {{"direct", ColourDepth::kDirect},
                                      {"256", ColourDepth::k256},
                                      {"16", ColourDepth::k16},
                                      {"8", ColourDepth::k8},
                                      {"8bold", ColourDepth::k8, BoldLook::kBright}};

// Every attribute that carries text or a glyph: the application's palette (windows and
// dialogs map into it) and the fixed colours of the views that keep their own.
std::set<uint8_t> shownAttributes() {
  // A set, because palette and views repeat values: each attribute is then measured once per class
  // and appears once in the printed lists.
  std::set<uint8_t> attrs;
  for (const uint8_t a : toolkit::kApplicationPalette) {
    // Zero would mean colour 0 on colour 0, which is no pair to read, so it must not be held to
    // the limit.
    if (a != 0) attrs.insert(a);
  }
  // The marker is given as a whole cell, so its attribute is taken from the bits above the low
  // byte.
  for (const uint8_t a :
       {ModeMarkList::kCursorMarkedAttr, ModeMarkList::kCursorAttr,
        ModeMarkList::kCursorUnfocusedAttr, ModeMarkList::kMarkedAttr, ModeMarkList::kNormalAttr,
        FrequencyReadout::kFocusedBoxAttr, FrequencyReadout::kNormalBoxAttr,
        FrequencyReadout::kDigitAttr, FrequencyReadout::kCursorAttr, BfoReadout::kFocusedBoxAttr,
        BfoReadout::kNormalBoxAttr, BfoReadout::kScaleAttr,
        static_cast<uint8_t>(BfoReadout::kMarkerCell >> 8), toolkit::kErrorAttr, kShadowAttr,
        kScreenDefault}) {
    // Bit 7 is dropped, since contrastOf takes the background from bits 4 to 6: 0x9F and 0x1F
    // count as one entry.
    attrs.insert(static_cast<uint8_t>(a & 0x7F));
  }
  return attrs;
}

double contrastOf(uint8_t attr, const TerminalClass& c) {
  return platform::contrastRatio(platform::shownRgb(attr & 0x0F, c.depth, true, c.bold),
                                 platform::shownRgb(attr >> 4 & 0x07, c.depth, false, c.bold));
}

struct Reading {
  double contrast;
  uint8_t attr;
  bool operator<(const Reading& o) const { return contrast < o.contrast; }
};

// Sorts its own copy, so the caller's vector keeps its order. With fewer readings than count it
// lists them all, and none gives an empty string.
std::string worstOf(std::vector<Reading> readings, size_t count) {
  std::sort(readings.begin(), readings.end());
  std::string text;
  char item[32];
  for (size_t i = 0; i < std::min(count, readings.size()); ++i) {
    std::snprintf(item, sizeof item, " %02X %.2f", readings[i].attr, readings[i].contrast);
    text += item;
  }
  return text;
}

TEST(ColourContrastTest, EveryShownPairReachesTwoToOneOnEveryClassOfTerminal) {
  const std::set<uint8_t> attrs = shownAttributes();
  for (const TerminalClass& c : kClasses) {
    std::vector<Reading> before, after;
    for (const uint8_t attr : attrs) {
      const uint8_t drawn = platform::standInFor(attr, c.depth);
      before.push_back({contrastOf(attr, c), attr});
      after.push_back({contrastOf(drawn, c), attr});
      EXPECT_GE(after.back().contrast, kLeastContrast)
          << "attribute " << std::hex << int{attr} << " drawn as " << int{drawn} << " at " << c.name
          << " colours";
      EXPECT_EQ(drawn >> 4, attr >> 4) << "a stand-in keeps the background";
    }
    // The worst pairs, for the record.
    std::printf("%-6s without stand-ins:%s\n", c.name, worstOf(before, 5).c_str());
    std::printf("%-6s drawn:           %s\n", c.name, worstOf(after, 5).c_str());
  }
}

// What the screen tells apart by colour alone, kept apart on every terminal.
TEST(ColourContrastTest, StandInsKeepApartWhatColourSeparates) {
  // The hexadecimal values are written out, not read from the palette, so a palette change must be
  // repeated here. 0x3E and 0x3F share background 3 and differ only in foreground, 14 against 15;
  // their styles must still differ at 8 colours.
  const struct {
    const char* what;
    uint8_t one;
    uint8_t other;
  } pairs[] = {
      {"digit cursor in the frequency readout", FrequencyReadout::kCursorAttr,
       FrequencyReadout::kDigitAttr},
      {"focused and unfocused readout box", FrequencyReadout::kFocusedBoxAttr,
       FrequencyReadout::kNormalBoxAttr},
      {"focused and normal cluster item", 0x3F, 0x30},
      {"hot letter of a cluster item", 0x3E, 0x30},
      {"hot letter and focus of a cluster item", 0x3E, 0x3F},
      {"input line and its selection", 0x1F, 0x2F},
      {"selected and normal list line", 0x3E, 0x30},
      {"focused and selected list line", 0x2F, 0x3E},
      {"active and passive frame", 0x7F, 0x70},
      {"label and its hot letter", 0x70, 0x7E},
      {"label and the selected label", 0x70, 0x7F},
      {"normal and default button", 0x20, 0x2B},
      {"normal and selected button", 0x20, 0x2F},
      {"default and selected button", 0x2B, 0x2F},
      {"button and its hot letter", 0x20, 0x2E},
      {"selected button and its hot letter", 0x2F, 0x2E},
      {"menu bar and its selected item", 0x70, 0x20},
      {"menu item and its hot letter", 0x70, 0x74},
      {"scan cursor on a marked and an unmarked mode", ModeMarkList::kCursorMarkedAttr,
       ModeMarkList::kCursorAttr},
      {"scan cursor out of focus and a normal mode", ModeMarkList::kCursorUnfocusedAttr,
       ModeMarkList::kNormalAttr},
  };
  for (const TerminalClass& c : kClasses) {
    for (const auto& p : pairs) {
      // Any difference between the two styles is enough; the 2:1 limit is not applied between the
      // looks of a pair.
      EXPECT_NE(platform::styleOf(p.one, c.depth), platform::styleOf(p.other, c.depth))
          << p.what << " at " << c.name << " colours";
    }
  }
}

}  // namespace
}  // namespace pr2250
