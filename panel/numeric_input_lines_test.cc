// SPDX-License-Identifier: GPL-3.0-or-later
// The spin field and the frequency field in a dialog on the desktop: limits, keys,
// the notice to the dialog, and the numbers they carry.
#include <gtest/gtest.h>

#include <memory>

#include "panel/frequency_input_line.h"
#include "panel/panel_commands.h"
#include "panel/spin_input_line.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

// Counts the cmPanelChanged notices its controls send it.
class CountingDialog : public toolkit::Dialog {
 public:
  CountingDialog() : Dialog({0, 0, 40, 10}, "Test") {}
  // Counts the notice and still passes it on, so the dialog otherwise behaves as an ordinary one.
  void handleEvent(toolkit::Event& event) override {
    if (event.what == toolkit::evBroadcast && event.message.command == cmPanelChanged) ++changes;
    Dialog::handleEvent(event);
  }
  int changes = 0;
};

class NumericInputLinesTest : public testing::Test {
 protected:
  // The dialog owns the three fields and the desktop owns the dialog; the fixture keeps plain
  // pointers that are valid as long as the app lives. The fields are inserted before the dialog is
  // moved away.
  void SetUp() override {
    app = std::make_unique<toolkit::Application>(
        toolkit::Environment{env.screen, env.input, env.clock});
    auto d = std::make_unique<CountingDialog>();
    spin = d->insert(std::make_unique<SpinInputLine>(toolkit::Rect{13, 2, 17, 3}, 2));
    other = d->insert(std::make_unique<SpinInputLine>(toolkit::Rect{13, 4, 17, 5}, 2));
    frequency = d->insert(std::make_unique<FrequencyInputLine>(toolkit::Rect{2, 6, 14, 7}, 10));
    dialog = app->desktop()->insert(std::move(d));
    // Keys go to the focused view, so the spin field is selected once the dialog is on the
    // desktop.
    spin->select();
    setSpin(7);
  }
  // Going through uint16_t makes the byte split well defined for negative numbers: -3 is 0xFFFD
  // and is sent as FD, FF.
  void setSpin(int16_t n) {
    const auto u = static_cast<uint16_t>(n);
    const std::array<uint8_t, 2> bytes{static_cast<uint8_t>(u & 0xFF),
                                       static_cast<uint8_t>(u >> 8)};
    spin->setData(bytes);
    app->processPendingInput();
    // Reset last, after pending input has been processed, so that a test counts just the notices
    // caused by its own keys.
    dialog->changes = 0;
  }
  int16_t spinData() {
    std::array<uint8_t, 2> bytes{};
    spin->getData(bytes);
    // The cast back to int16_t restores the sign: FD, FF gives 0xFFFD and so -3.
    return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
  }
  void key(uint16_t code) {
    env.input.key(code);
    app->processPendingInput();
  }

  // Declared before the app so that it is destroyed after it; the app is built from this screen,
  // input and clock.
  toolkit::HeadlessEnvironment env;
  std::unique_ptr<toolkit::Application> app;
  CountingDialog* dialog = nullptr;
  SpinInputLine* spin = nullptr;
  SpinInputLine* other = nullptr;
  FrequencyInputLine* frequency = nullptr;
};

// Beyond the limits 1 and 15, the table fixes what happens to numbers that start outside them: a
// step towards the range is taken singly, 20 to 19 and -3 to -2, without a jump to the limit,
// while a step further away is refused.
TEST_F(NumericInputLinesTest, UpAndDownStepWithinOneToFifteen) {
  const struct {
    int16_t from;
    uint16_t key;
    int16_t to;
  } cases[] = {{7, kb::kUp, 8},     {7, kb::kDown, 6}, {15, kb::kUp, 15}, {1, kb::kDown, 1},
               {14, kb::kUp, 15},   {2, kb::kDown, 1}, {0, kb::kUp, 1},   {0, kb::kDown, 0},
               {20, kb::kDown, 19}, {20, kb::kUp, 20}, {-3, kb::kUp, -2}};
  for (const auto& c : cases) {
    setSpin(c.from);
    key(c.key);
    EXPECT_EQ(spinData(), c.to) << c.from;
    EXPECT_EQ(spin->text, std::to_string(c.to)) << c.from;
    // A refused step must stay silent; an accepted one sends a single notice.
    EXPECT_EQ(dialog->changes, c.to == c.from ? 0 : 1) << c.from;
  }
}

// The highlight runs from 0 to 1, the whole of the one-character text, with the caret at its
// start.
TEST_F(NumericInputLinesTest, AStepShowsTheNewNumberHighlighted) {
  key(kb::kUp);
  EXPECT_EQ(spin->text, "8");
  EXPECT_EQ(spin->selStart, 0);
  EXPECT_EQ(spin->selEnd, 1);
  EXPECT_EQ(spin->curPos, 0);
  // A step moves proposed and leaves value at the 7 that setData gave, so the two differ until
  // something else brings them together.
  EXPECT_EQ(spin->value, 7);
  EXPECT_EQ(spin->proposed, 8);
}

// Even the digit 5 and the deleting keys are without effect: stepping is the way to alter the
// number from the keyboard. Tab and Shift-Tab must still get through to the dialog.
TEST_F(NumericInputLinesTest, TypingChangesNothingAndTabMovesOn) {
  for (uint16_t code : {toolkit::keyCodeOfChar('a'), toolkit::keyCodeOfChar('5'), kb::kBack,
                        kb::kDel, kb::kLeft, kb::kHome, kb::kIns}) {
    key(code);
    EXPECT_EQ(spin->text, "7") << code;
    EXPECT_EQ(spinData(), 7) << code;
  }
  EXPECT_EQ(dialog->changes, 0);
  key(kb::kTab);
  EXPECT_TRUE(other->focused());
  key(kb::kShiftTab);
  EXPECT_TRUE(spin->focused());
}

// The key is passed straight to the spin field, since sent through the app it would reach the
// focused field instead.
TEST_F(NumericInputLinesTest, KeysDoNothingWithoutTheFocus) {
  other->select();
  toolkit::Event up = toolkit::Event::key(kb::kUp);
  spin->handleEvent(up);
  EXPECT_EQ(spinData(), 7);
  EXPECT_EQ(dialog->changes, 0);
}

TEST_F(NumericInputLinesTest, SpinDataAreTheNumberWithNothingInFront) {
  setSpin(1);
  // A single digit is neither padded to the width of the line nor given a leading zero.
  EXPECT_EQ(spin->text, "1");
  setSpin(15);
  EXPECT_EQ(spin->text, "15");
  EXPECT_EQ(spin->dataSize(), 2u);
}

TEST_F(NumericInputLinesTest, ANumberWiderThanTheLineComesBackUnchanged) {
  // Given the panel's reserved word from a record, should not lose it to the width.
  for (int16_t n : {int16_t{-1}, int16_t{1000}, int16_t{-32768}, int16_t{32767}}) {
    // -32768 takes six characters in a line built for 2, so the number has to be kept apart from
    // the text; reading it back from a shortened text would change it.
    setSpin(n);
    EXPECT_EQ(spinData(), n);
  }
}

TEST_F(NumericInputLinesTest, FrequencyFieldShowsTheDottedTextAndGivesTheNumberBack) {
  const struct {
    int32_t hertz;
    const char* text;
  } cases[] = {{7'000'000, " 7.000.000"}, {12'345'678, "12.345.678"}, {0, "  .   .  0"}};
  for (const auto& c : cases) {
    const auto u = static_cast<uint32_t>(c.hertz);
    const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                                       static_cast<uint8_t>(u >> 16),
                                       static_cast<uint8_t>(u >> 24)};
    frequency->setData(bytes);
    EXPECT_EQ(frequency->text, c.text);
    std::array<uint8_t, 4> back{};
    frequency->getData(back);
    // The number must return byte for byte although the text holds blanks and points.
    EXPECT_EQ(back, bytes);
  }
  EXPECT_EQ(frequency->dataSize(), 4u);
  // 7,000,000 is 0x006ACFC0, low byte first.
  const std::array<uint8_t, 4> sevenMegahertz{0xC0, 0xCF, 0x6A, 0x00};
  frequency->setData(sevenMegahertz);
  app->processPendingInput();
  // The field begins at column 2, row 6 of the dialog; on the screen its text is expected one
  // column further right and one row lower.
  EXPECT_EQ(env.screen.text(3, 7, 10), " 7.000.000");
}

}  // namespace
}  // namespace pr2250
