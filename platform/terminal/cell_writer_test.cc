// SPDX-License-Identifier: GPL-3.0-or-later
// The cell writer on an 8-colour ANSI terminal's strings: where it moves the cursor,
// when it sets attributes and colours, and what it leaves out.
#include "platform/terminal/cell_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Compares the exact bytes a CellWriter gathers between begin() and finish() with sequences
// written out by hand. The terminal described has no sgr, so full styles are built from sgr0, bold
// and the colours, and its cup is the form moveTo() writes without tiparm().
TerminalStrings ansi8() {
  TerminalStrings s;
  s.cup = "\033[%i%p1%d;%p2%dH";
  s.sgr0 = "\033[m";
  s.bold = "\033[1m";
  s.setaf = "\033[3%p1%dm";
  s.setab = "\033[4%p1%dm";
  s.op = "\033[39;49m";
  s.clear = "\033[H\033[2J";
  return s;
}

struct Put {
  int x, y;
  toolkit::Cell cell;
};

TEST(CellWriterTest, MovesAndStylesOnlyWhereTheLastCellDoesNotLeaveOff) {
  TerminalStrings delayed = ansi8();
  // The added delay makes cup differ from the plain ANSI form, so this case goes through expand(),
  // which has to strip it.
  delayed.cup += "$<5>";
  TerminalStrings scrolling = ansi8();
  scrolling.lastCellScrolls = true;
  const std::string grey = "\033[m\033[37m\033[40m";  // pair 0: light grey on black
  const std::string end = "\033[m\033[39;49m";
  struct Case {
    const char* name;
    TerminalStrings strings;
    std::vector<Put> puts;
    std::string bytes;
  };
  // Attribute 0x17 has the same kind as 0x07, so only colours are sent, PC blue 1 becoming curses
  // 4 (44); 0x0F adds bold and needs the full style. After column 79 the cursor's place is
  // unknown, so the next cell is addressed again. The skipped last cell adds not even a move.
  const Case cases[] = {
      {"a run",
       ansi8(),
       {{0, 0, {'A', 0x07}}, {1, 0, {'B', 0x07}}},
       "\033[1;1H" + grey + "AB" + end},
      {"a gap",
       ansi8(),
       {{0, 0, {'A', 0x07}}, {5, 2, {'B', 0x07}}},
       "\033[1;1H" + grey + "A\033[3;6HB" + end},
      {"colours only",
       ansi8(),
       {{0, 0, {'A', 0x07}}, {1, 0, {'B', 0x17}}},
       "\033[1;1H" + grey + "A\033[37m\033[44mB" + end},
      {"bright as bold",
       ansi8(),
       {{0, 0, {'A', 0x07}}, {1, 0, {'B', 0x0F}}},
       "\033[1;1H" + grey + "A\033[m\033[1m\033[37m\033[40mB" + end},
      {"wrap",
       ansi8(),
       {{79, 0, {'A', 0x07}}, {0, 1, {'B', 0x07}}},
       "\033[1;80H" + grey + "A\033[2;1HB" + end},
      {"control glyph", ansi8(), {{0, 0, {0x07, 0x07}}}, "\033[1;1H" + grey + "\u2022" + end},
      {"delay", delayed, {{2, 4, {'A', 0x07}}}, "\033[5;3H" + grey + "A" + end},
      {"last cell",
       scrolling,
       {{78, 24, {'A', 0x07}}, {79, 24, {'B', 0x07}}},
       "\033[25;79H" + grey + "A" + end},
  };
  for (const Case& c : cases) {
    CellWriter writer(c.strings, ColourDepth::k8, false);
    writer.begin({80, 25}, false);
    for (const Put& p : c.puts) writer.put(p.x, p.y, p.cell);
    EXPECT_EQ(writer.finish(std::nullopt), c.bytes) << c.name;
  }
}

TEST(CellWriterTest, AWholeScreenClearsFirstAndTheCursorGoesLast) {
  CellWriter writer(ansi8(), ColourDepth::k8, false);
  writer.begin({80, 25}, true);
  writer.put(0, 0, {'A', 0x07});
  // The zero-based point (4, 2) goes out as row 3, column 5, after the reset.
  EXPECT_EQ(writer.finish(toolkit::Point{4, 2}),
            "\033[H\033[2J\033[1;1H\033[m\033[37m\033[40mA\033[m\033[39;49m\033[3;5H");
  // begin() drops the earlier bytes and attribute, so finish() has nothing to reset.
  writer.begin({80, 25}, false);
  EXPECT_EQ(writer.finish(std::nullopt), "") << "nothing changed, nothing sent";
}

}  // namespace
}  // namespace platform
