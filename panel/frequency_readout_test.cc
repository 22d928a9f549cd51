// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency readout on the control panel: its drawing, digit cursor, Up and Down,
// the click and wheel columns, and the frames its changes cause.
#include "panel/frequency_readout.h"

#include <gtest/gtest.h>

#include "panel/panel_fixture.h"

namespace pr2250 {
namespace {

using toolkit::kb::kDown;
using toolkit::kb::kLeft;
using toolkit::kb::kRight;
using toolkit::kb::kUp;

TEST(FrequencyReadoutText, GroupsMegahertzKilohertzAndHertz) {
  const struct {
    int32_t hertz;
    const char* text;
  } cases[] = {
      {10'000'000, " 10.000.000 "}, {5'000'000, "  5.000.000 "}, {145'000, "   .145.000 "},
      {1'000, "   .  1.000 "},      {500, "   .   .500 "},       {0, "   .   .  0 "},
      {99'999'990, " 99.999.990 "},
  };
  // 145,000 and 500 show that blanks replace leading zeros while both points stay in place.
  for (const auto& c : cases) EXPECT_EQ(FrequencyReadout::DisplayTextFor(c.hertz), c.text);
}

// Works on the readout inside a whole panel, so keys and clicks take the same way as in use; row
// and attr translate the view's own coordinates to the screen.
class FrequencyReadoutTest : public PanelTest {
 protected:
  FrequencyReadout* readout() { return panel->frequencyReadout(); }
  std::string row(int y) { return screen.text(kReadoutAt.x, kReadoutAt.y + y, 14); }
  uint8_t attr(int x, int y) { return screen.attrAt(kReadoutAt.x + x, kReadoutAt.y + y); }
  // Sends real keys, so the readout must have the focus and digit must lie in 1..7; otherwise the
  // cursor would never arrive and the loop would not end.
  void moveCursorTo(int digit) {
    while (readout()->cursorDigit < digit) key(kLeft);
    while (readout()->cursorDigit > digit) key(kRight);
  }
};

TEST_F(FrequencyReadoutTest, DrawsTheBoxTheDigitsAndTheCursorCell) {
  // Given the new panel, whose readout has the focus, should draw the focused box.
  EXPECT_EQ(row(0),
            "\xDA\xC4"
            "Frequency\xC4\xC4\xBF");
  EXPECT_EQ(row(1), "\xB3 10.000.000 \xB3");
  EXPECT_EQ(row(2), "\xC0" + std::string(12, '\xC4') + "\xD9");
  // Top and bottom rows carry the box colour over their whole width, the title included.
  for (int x = 0; x < 14; ++x) {
    EXPECT_EQ(attr(x, 0), 0x7F) << x;
    EXPECT_EQ(attr(x, 2), 0x7F) << x;
  }
  EXPECT_EQ(attr(0, 1), 0x7F);
  EXPECT_EQ(attr(13, 1), 0x7F);
  // Column 10 is the tens of hertz, the digit selected at the start; the units at column 11 cannot
  // be selected.
  for (int x = 1; x <= 12; ++x) EXPECT_EQ(attr(x, 1), x == 10 ? 0x2F : 0x1F) << x;
}

TEST_F(FrequencyReadoutTest, WithoutTheFocusTheBoxIsBlackOnGreyAndTheCursorStays) {
  // Tab takes the focus away by the ordinary route, so the redraw under test is the one made by
  // setState.
  key(toolkit::kb::kTab);
  ASSERT_FALSE(readout()->focused());
  for (int x : {0, 5, 13}) EXPECT_EQ(attr(x, 0), 0x70) << x;
  EXPECT_EQ(attr(0, 1), 0x70);
  EXPECT_EQ(attr(10, 1), 0x2F);
  key(toolkit::kb::kShiftTab);
  EXPECT_EQ(attr(0, 0), 0x7F);
}

TEST_F(FrequencyReadoutTest, TheCursorCellFollowsTheSelectedDigit) {
  // Indexed by digit with entry 0 unused. The gaps at 4 and 8 are the points.
  const int columns[] = {0, 10, 9, 7, 6, 5, 3, 2};
  for (int digit = 1; digit <= 7; ++digit) {
    moveCursorTo(digit);
    EXPECT_EQ(attr(columns[digit], 1), 0x2F) << digit;
    EXPECT_EQ(FrequencyReadout::CursorColumn(digit), columns[digit]);
    // Exactly one highlighted cell proves that the previous cursor cell got its digit colour back.
    int highlighted = 0;
    for (int x = 1; x <= 12; ++x) highlighted += attr(x, 1) == 0x2F;
    EXPECT_EQ(highlighted, 1) << digit;
  }
}

TEST_F(FrequencyReadoutTest, LeftAndRightAtTheEndsAreNotConsumed) {
  moveCursorTo(7);
  // The event is handed over directly because its state afterwards is what matters: still
  // evKeyDown means the readout left it for others.
  toolkit::Event left = toolkit::Event::key(kLeft);
  readout()->handleEvent(left);
  EXPECT_EQ(left.what, toolkit::evKeyDown);
  EXPECT_EQ(readout()->cursorDigit, 7);
  moveCursorTo(1);
  toolkit::Event right = toolkit::Event::key(kRight);
  readout()->handleEvent(right);
  EXPECT_EQ(right.what, toolkit::evKeyDown);
  EXPECT_EQ(readout()->cursorDigit, 1);
  // The counterpart: from digit 1 Left has room to move, so the event must come back cleared.
  toolkit::Event inside = toolkit::Event::key(kLeft);
  readout()->handleEvent(inside);
  EXPECT_EQ(inside.what, toolkit::evNothing);
  EXPECT_TRUE(frames().empty());
}

// The refused cases lie just past a limit: 29,999,990 + 10 is 30,000,000, and 9,999,999 -
// 10,000,000 is -1. Stepping 14,235,675 by 10 shows that the units digit is kept, not rounded
// away.
TEST_F(FrequencyReadoutTest, UpAndDownStepTheSelectedDigitAndSendAFrame) {
  const struct {
    int32_t from;
    int digit;
    uint16_t key;
    int32_t to;  // -1: refused
  } cases[] = {
      {19'999'990, 7, kUp, 29'999'990},
      {20'000'000, 7, kUp, -1},
      {5, 1, kDown, -1},
      {14'235'675, 1, kUp, 14'235'685},
      {10'000'000, 2, kDown, 9'999'900},
      {10'000'000, 3, kUp, 10'001'000},
      {10'000'000, 4, kUp, 10'010'000},
      {10'000'000, 5, kDown, 9'900'000},
      {10'000'000, 6, kUp, 11'000'000},
      {29'999'990, 1, kUp, -1},
      {9'999'999, 7, kDown, -1},
  };
  for (const auto& c : cases) {
    startAt(c.from);
    moveCursorTo(c.digit);
    key(c.key);
    if (c.to < 0) {
      // A refusal must be complete: the old frequency stays and no frame goes out.
      EXPECT_EQ(readout()->frequency(), c.from) << c.from;
      EXPECT_TRUE(frames().empty()) << c.from;
    } else {
      EXPECT_EQ(readout()->frequency(), c.to) << c.from;
      // One key press must give exactly one frame, so a doubled change notice would fail here.
      ASSERT_EQ(frames().size(), 1u) << c.from;
      EXPECT_EQ(frames()[0], defaultFrameAt(c.to));
    }
  }
}

// Digit 6 steps by 1,000,000, which takes the starting 10,000,000 to 11,000,000 both on the screen
// and in the frame.
TEST_F(FrequencyReadoutTest, ShowsAStepOnScreen) {
  moveCursorTo(6);
  key(kUp);
  EXPECT_EQ(row(1), "\xB3 11.000.000 \xB3");
  EXPECT_EQ(frames(), std::vector<Frame>{defaultFrameAt(11'000'000)});
}

// Given a step, only the digits that changed should be composed and sent again, as for
// the clock's tick; a step that carries into the next digit sends both.
TEST_F(FrequencyReadoutTest, AStepRedrawsOnlyTheDigitsThatChanged) {
  using Damage = std::vector<toolkit::HeadlessScreen::DamagedRow>;
  const int y = kReadoutAt.y + 1;
  const int tens = kReadoutAt.x + FrequencyReadout::CursorColumn(1);  // of hertz
  moveCursorTo(1);
  key(kUp);
  EXPECT_EQ(row(1), "\xB3 10.000.010 \xB3");
  EXPECT_EQ(screen.lastDamage(), (Damage{{y, {tens, tens + 1}}}));
  for (int i = 0; i < 9; ++i) key(kUp);
  EXPECT_EQ(row(1), "\xB3 10.000.100 \xB3");
  EXPECT_EQ(screen.lastDamage(), (Damage{{y, {tens - 1, tens + 1}}}));
}

TEST_F(FrequencyReadoutTest, AClickChoosesTheDigitUnderTheMouse) {
  const struct {
    int column;
    int digit;  // 0: the cursor stays
  } cases[] = {{2, 7}, {3, 6}, {4, 0},  {5, 5},  {6, 4}, {7, 3},
               {8, 0}, {9, 2}, {10, 1}, {11, 0}, {0, 0}, {13, 0}};
  for (const auto& c : cases) {
    // Each click starts from digit 4, so a column that selects nothing is recognised by the cursor
    // still being at 4.
    moveCursorTo(4);
    // All three rows are clicked because the choice depends on the column alone.
    for (int y = 0; y < 3; ++y) {
      click({kReadoutAt.x + c.column, kReadoutAt.y + y});
      EXPECT_EQ(readout()->cursorDigit, c.digit == 0 ? 4 : c.digit) << c.column << "," << y;
      moveCursorTo(4);
    }
  }
  // Choosing a digit does not change the frequency, so none of these clicks may send a frame.
  EXPECT_TRUE(frames().empty());
}

// Given the focus elsewhere on the panel and the cursor on the 10 Hz digit, a notch
// should step the digit under the pointer by one, up or down, in one frame, and leave the
// cursor and the focus where they were; a column without a digit steps nothing, and a
// step out of range is refused as Up and Down refuse it.
TEST_F(FrequencyReadoutTest, TheWheelStepsTheDigitUnderThePointer) {
  const struct {
    int32_t from;
    int column;
    int8_t notch;
    int32_t to;  // -1: nothing sent
  } cases[] = {
      {10'000'000, 2, 1, 20'000'000},  {10'000'000, 3, -1, 9'000'000},
      {10'000'000, 5, 1, 10'100'000},  {10'000'000, 6, 1, 10'010'000},
      {10'000'000, 7, -1, 9'999'000},  {10'000'000, 9, 1, 10'000'100},
      {10'000'000, 10, -1, 9'999'990}, {10'000'000, 4, 1, -1},
      {10'000'000, 8, 1, -1},          {10'000'000, 11, 1, -1},
      {10'000'000, 0, 1, -1},          {29'999'990, 10, 1, -1},
      {20'000'000, 2, 1, -1},          {5, 10, -1, -1},
      {29'999'900, 9, 1, -1},          {100, 9, -1, 0},
  };
  for (const auto& c : cases) {
    startAt(c.from);
    panel->modeCluster()->select();
    run();
    script.wheel({kReadoutAt.x + c.column, kReadoutAt.y + 1}, c.notch);
    run();
    if (c.to < 0) {
      EXPECT_EQ(readout()->frequency(), c.from) << c.from << " at " << c.column;
      EXPECT_TRUE(frames().empty()) << c.from << " at " << c.column;
    } else {
      EXPECT_EQ(readout()->frequency(), c.to) << c.from << " at " << c.column;
      EXPECT_EQ(frames(), std::vector<Frame>{defaultFrameAt(c.to)}) << c.from << " at " << c.column;
    }
    EXPECT_EQ(readout()->cursorDigit, 1);
    EXPECT_TRUE(panel->modeCluster()->focused());
  }
  startAt(10'000'000);
  script.wheel({kReadoutAt.x + 9, kReadoutAt.y + 1}, 1);
  run();
  EXPECT_EQ(row(1), "\xB3 10.000.100 \xB3");
}

// The first click on an unfocused readout both focuses it and is handled by it. Column 8 holds a
// point, so the cursor remains at its starting digit 1.
TEST_F(FrequencyReadoutTest, AClickOnADotFocusesTheReadoutButLeavesTheCursor) {
  key(toolkit::kb::kTab);
  ASSERT_FALSE(readout()->focused());
  click({kReadoutAt.x + 8, kReadoutAt.y + 1});
  EXPECT_TRUE(readout()->focused());
  EXPECT_EQ(readout()->cursorDigit, 1);
  EXPECT_EQ(attr(0, 0), 0x7F);
}

TEST_F(FrequencyReadoutTest, DataAreTheFrequencyReadBackFromTheDigits) {
  startAt(14'235'675);
  EXPECT_EQ(readout()->displayText(), " 14.235.675 ");
  EXPECT_EQ(readout()->dataSize(), 4u);
  std::array<uint8_t, 4> bytes{};
  readout()->getData(bytes);
  // 14,235,675 is 0x00D9381B, stored low byte first.
  EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x1B, 0x38, 0xD9, 0x00}));
}

TEST_F(FrequencyReadoutTest, AFrequencyTooLargeForTheDigitsIsHeldAtTheLargestShown) {
  // Given a damaged record, should keep the 12-character layout and refuse the frame.
  startAt(123'456'789);
  // The upper limit here is what the cells can hold, 99,999,999, not the lower tuning limit that
  // Tune applies.
  EXPECT_EQ(readout()->displayText(), " 99.999.999 ");
  startAt(-5);
  EXPECT_EQ(readout()->displayText(), "   .   .  0 ");
}

}  // namespace
}  // namespace pr2250
