// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel drawn into a screen buffer, read back as text.
#include "sim/front_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/keys.h"
#include "sim/simulator.h"

namespace pr2250::sim {
namespace {

// The rows as text, the CP437 box characters as + - |.
std::vector<std::string> rows(const toolkit::ScreenBuffer& screen) {
  std::vector<std::string> result;
  for (int y = 0; y < screen.height(); ++y) {
    std::string row;
    for (int x = 0; x < screen.width(); ++x) {
      const uint8_t ch = screen.at(x, y).ch;
      // The order of the tests matters: the range 0xBF to 0xDA takes in the four corners but also
      // 0xC4, so the horizontal line has to be picked out first.
      row += ch == 0xC4 ? '-' : ch == 0xB3 ? '|' : (ch >= 0xBF && ch <= 0xDA) ? '+' : char(ch);
    }
    // Trailing blanks are cut so that expected rows stay short. In a blank row find_last_not_of
    // gives npos, and adding 1 wraps to 0, which yields an empty string.
    result.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  return result;
}

// The time callback returns the same default Timestamp whatever it is given, so the tests do not
// depend on the local clock.
Simulator quietSimulator(int address) {
  return Simulator(address, nullptr, [](int64_t) { return Timestamp{}; });
}

TEST(FrontPanel, ShowsTheSettingAndTheCounts) {
  // Given a frame, a frame for another receiver and a broken one, should show all three.
  Simulator simulator = quietSimulator(5);
  // The start bytes carry the address in their low seven bits: 0x85 is 5, this receiver, and 0xBF
  // is 63, another one. The third frame is for 5 again, but the low nibble of 0x0A makes its 10 Hz
  // digit A.
  const std::vector<uint8_t> input{0x85, 0x67, 0x35, 0x42, 0x95, 0x0C, 0x00, 0x64,
                                   0xBF, 0x00, 0x00, 0x00, 0xB1, 0x08, 0x00, 0x80,
                                   0x85, 0x0A, 0x00, 0x00, 0x95, 0x0C, 0x00, 0x64};
  simulator.receive(input, 10'000);
  // A rejected frame waits for more input until the line pauses, so this call, 100 ms later and
  // beyond the 20 ms frame time, is what brings it into the counts.
  simulator.expire(10'100);
  // Four columns and one row larger than the panel: the extra columns vanish in the trimming, and
  // the extra row is the empty string at the end of the expected list.
  toolkit::ScreenBuffer screen(60, 15);
  drawFrontPanel(simulator.receiver(), {"/dev/pts/7", "/tmp/demo/line"}, 10'500, screen);
  EXPECT_EQ(rows(screen), (std::vector<std::string>{
                              "+- PR 2250 receiver simulator -------------------------+",
                              "| Line       /dev/pts/7                                |",
                              "| Link       /tmp/demo/line                            |",
                              "| Address    5                                         |",
                              "|                                                      |",
                              "| Frequency  14.235.670 (14235.67 kHz)                 |",
                              "| Mode       USB            Filter      0.3 kHz        |",
                              "| AGC        short          BFO         100            |",
                              "|                                                      |",
                              "| Frames     1              Per second  1              |",
                              "| Malformed  1              Other addr. 1              |",
                              "| Last fault 10 Hz digit above 9 (A)                   |",
                              "|                                                      |",
                              "+- q ends ---------------------------------------------+", ""}));
  // Checked separately because rows() keeps the characters and drops the attributes. Column 13 of
  // row 5 is the first digit of the frequency.
  EXPECT_EQ(screen.at(13, 5).attr, 0x1E) << "the frequency stands out";
  // Draws into the same buffer without new input. The frame is now 1000 ms old and no longer
  // counts towards the rate, while the total stays at 1.
  drawFrontPanel(simulator.receiver(), {"/dev/pts/7", ""}, 11'000, screen);
  EXPECT_EQ(rows(screen)[9], "| Frames     1              Per second  0              |");
}

TEST(FrontPanel, BeforeTheFirstFrameAndOnASmallScreen) {
  // Given no frame yet and a screen too small for the panel, should draw what fits.
  Simulator simulator = quietSimulator(63);
  // Rows 0 to 6 and columns 0 to 29 remain, so the right border, the footer and the counts are cut
  // off. Row 2 has just the border, as there is no link.
  toolkit::ScreenBuffer screen(30, 7);
  drawFrontPanel(simulator.receiver(), {"/dev/ttyUSB0", ""}, 0, screen);
  EXPECT_EQ(rows(screen), (std::vector<std::string>{
                              "+- PR 2250 receiver simulator", "| Line       /dev/ttyUSB0", "|",
                              "| Address    63", "|", "| Frequency  no frame yet", "|"}));
}

TEST(FrontPanel, EndKeys) {
  EXPECT_TRUE(isEndKey(0x1071));  // q
  EXPECT_TRUE(isEndKey(0x1051));  // Q
  EXPECT_TRUE(isEndKey(toolkit::kb::kEsc));
  EXPECT_TRUE(isEndKey(0x2E03));  // Ctrl+C
  EXPECT_TRUE(isEndKey(toolkit::kb::kAltX));
  EXPECT_FALSE(isEndKey(0x1E61));  // a
  // An arrow key has no character from the list and is not Alt+X, so it must not end the program.
  EXPECT_FALSE(isEndKey(toolkit::kb::kUp));
}

}  // namespace
}  // namespace pr2250::sim
