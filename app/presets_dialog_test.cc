// SPDX-License-Identifier: GPL-3.0-or-later
// The presets' numeric fields and the PRESET VALUES dialog: conversion, the Dutch
// range message, the order of refusals, and what OK and Cancel leave in the presets.
#include "app/presets_dialog.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/preset_record.h"
#include "app/range_input_line.h"
#include "platform/serial/fake_serial_device.h"
#include "platform/system/scoped_language.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

TEST(RangeInputLineTest, ParsesAsTheFieldsDo) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"12", 12},          {"  7", 7},
      {"+5", 5},           {"-5", -5},
      {"$1F", 31},         {"-$10", -16},
      {"12a", {}},         {"", {}},
      {" ", {}},           {"1 2", {}},
      {"$", {}},           {"+", {}},
      {"7990", 7990},      {"$7fffffff", INT32_MAX},
      {"99999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFieldNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(RangeInputLineTest, MessageRightAlignsEachBoundInFourCharacters) {
  {
    const platform::ScopedLanguage dutch("nl_NL.UTF-8");
    ASSERT_TRUE(dutch.installed()) << "the locale nl_NL.UTF-8 is missing: run scripts/setup";
    EXPECT_EQ(RangeMessage(0, 63), "Getal moet tussen    0 en   63 liggen.");
    EXPECT_EQ(RangeMessage(0, 7990), "Getal moet tussen    0 en 7990 liggen.");
    EXPECT_EQ(RangeMessage(-12345, 12345), "Getal moet tussen -123 en 1234 liggen.");
  }
  const platform::ScopedLanguage english("C.UTF-8");
  EXPECT_EQ(RangeMessage(0, 63), "The number must be between    0 and   63.");
  EXPECT_EQ(RangeMessage(-12345, 12345), "The number must be between -123 and 1234.");
}

TEST(RangeInputLineTest, EmptyTextIsMinusOneAndBadTextZero) {
  RangeInputLine line({0, 0, 6, 1}, 4, 0, 63);
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case c : {Case{"", -1}, Case{"12a", 0}, Case{"-5", -5}, Case{"63", 63}}) {
    line.setText(c.text);
    uint8_t r[4];
    line.getData(r);
    EXPECT_EQ(static_cast<int32_t>(r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24), c.value) << c.text;
  }
  const uint8_t minusOne[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  line.setData(minusOne);
  EXPECT_EQ(line.text, "");
  const uint8_t fortyTwo[4] = {42, 0, 0, 0};
  line.setData(fortyTwo);
  EXPECT_EQ(line.text, "42");
  EXPECT_EQ(line.selEnd - line.selStart, 2) << "the whole text is selected";
}

// Input that delivers one event per wait, so that the loop goes idle and
// composes the screen before each event, as with a person at the keyboard.
// Every screen seen is kept.
class PacedInput : public toolkit::Input {
 public:
  explicit PacedInput(toolkit::HeadlessScreen& screen) : screen_(screen) {}
  bool wait(std::optional<std::chrono::milliseconds>) override {
    if (events_.empty()) throw toolkit::InputExhausted();
    ready_ = true;
    return true;
  }
  bool read(toolkit::InputEvent& out) override {
    if (!ready_ || events_.empty()) return false;
    ready_ = false;
    std::string screen;
    for (int y = 0; y < screen_.size().y; ++y) screen += screen_.rowText(y) + "\n";
    screens.push_back(screen);
    out = events_.front();
    events_.pop_front();
    return true;
  }
  void key(uint16_t code) { events_.push_back({toolkit::InputEvent::Kind::kKey, code, {}, 0}); }
  void type(const std::string& text) {
    for (char c : text) key(toolkit::keyCodeOfChar(static_cast<uint8_t>(c)));
  }
  // How many screens showed `text`.
  int seen(const std::string& text) const {
    int n = 0;
    for (const std::string& s : screens) n += s.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> screens;

 private:
  toolkit::HeadlessScreen& screen_;
  std::deque<toolkit::InputEvent> events_;
  bool ready_ = false;
};

class PresetsDialogTest : public ::testing::Test {
 protected:
  PresetsDialogTest() { link.InitSerialPort(2); }

  uint16_t run() {
    auto dialog = std::make_unique<PresetsDialog>(toolkit::Rect{22, 2, 57, 19}, "PRESET VALUES",
                                                  presets, link);
    return app.desktop()->execView(dialog);
  }
  // Replaces the text of the field the focus is on, then moves to the next.
  void field(const std::string& text) {
    input.key(kb::kEnd);
    for (int i = 0; i < 4; ++i) input.key(kb::kBack);
    input.type(text);
    input.key(kb::kTab);
  }

  platform::FakeClock clock;
  toolkit::HeadlessScreen screen;
  PacedInput input{screen};
  toolkit::Application app{{screen, input, clock}};
  platform::FakeSerialDevice device;
  SerialLink link{clock, device, {"/dev/com1", "/dev/com2", "/dev/com3", "/dev/com4"}};
  PresetRecord presets;
};

TEST_F(PresetsDialogTest, OkAppliesEveryFieldAndReinitialisesThePort) {
  field("5");
  field("100");
  field("200");
  field("300");
  input.key(kb::kUp);  // COM3 -> COM2
  input.key(toolkit::altCode('O'));
  EXPECT_EQ(run(), toolkit::cmOK);
  EXPECT_EQ(presets.ReceiverAddress, 5);
  EXPECT_EQ(presets.OffsetSSB, 100);
  EXPECT_EQ(presets.OffsetCW, 200);
  EXPECT_EQ(presets.OffsetFSK, 300);
  EXPECT_EQ(presets.SerialPort, 1);
  EXPECT_EQ(link.devicePath(), "/dev/com2");
}

TEST_F(PresetsDialogTest, OnlyTheLowestBadFieldReportsAndCancelKeepsThePresets) {
  // Given address 99 and SSB 7991, OK shows the SSB message only; the record is
  // untouched, and Cancel after the refusal leaves it as it was.
  field("99");
  field("7991");
  input.key(toolkit::altCode('O'));
  input.key(kb::kEnter);  // closes the message box
  input.key(kb::kEsc);
  EXPECT_EQ(run(), toolkit::cmCancel);
  EXPECT_GE(input.seen("The number must be between    0 and 7990."), 1);
  EXPECT_EQ(input.seen("The number must be between    0 and   63."), 0);
  EXPECT_EQ(presets.ReceiverAddress, 63);
  EXPECT_EQ(presets.OffsetSSB, 1750);
  EXPECT_EQ(link.devicePath(), "/dev/com3");
}

TEST_F(PresetsDialogTest, RefusalsComeInOrderFskCwSsbAddress) {
  // Given every field bad, each OK reports the lowest one left; fixing it moves on.
  field("64");
  field("-5");
  field("12a");
  field("8000");
  input.key(toolkit::altCode('O'));  // FSK refused, FSK focused and selected
  input.key(kb::kEnter);
  input.type("1");
  input.key(toolkit::altCode('O'));  // CW refused
  input.key(kb::kEnter);
  input.type("2");
  input.key(toolkit::altCode('O'));  // SSB refused
  input.key(kb::kEnter);
  input.type("3");
  input.key(toolkit::altCode('O'));  // address refused
  input.key(kb::kEnter);
  input.type("4");
  input.key(toolkit::altCode('O'));
  EXPECT_EQ(run(), toolkit::cmOK);
  EXPECT_EQ(input.seen("The number must be between    0 and 7990."), 3 * 1)
      << "each message stands on the screen while one key is awaited";
  EXPECT_EQ(input.seen("The number must be between    0 and   63."), 1);
  EXPECT_EQ(presets.ReceiverAddress, 4);
  EXPECT_EQ(presets.OffsetSSB, 3);
  EXPECT_EQ(presets.OffsetCW, 2);
  EXPECT_EQ(presets.OffsetFSK, 1);
}

TEST_F(PresetsDialogTest, EmptyOffsetsAreAcceptedAsMinusOneAndShownEmpty) {
  field("7");
  for (int i = 0; i < 3; ++i) field("");
  input.key(toolkit::altCode('O'));
  EXPECT_EQ(run(), toolkit::cmOK);
  EXPECT_EQ(presets.ReceiverAddress, 7);
  EXPECT_EQ(presets.OffsetSSB, -1);
  EXPECT_EQ(presets.OffsetFSK, -1);
  auto dialog =
      std::make_unique<PresetsDialog>(toolkit::Rect{22, 2, 57, 19}, "PRESET VALUES", presets, link);
  uint8_t record[PresetRecord::kSize];
  dialog->getData(record);
  EXPECT_EQ(record[4], 0xFF);
}

TEST_F(PresetsDialogTest, AnEmptyAddressIsRefusedWithTheRangeMessage) {
  // Given the address emptied, OK should refuse it as it refuses 64 (no frame carries -1),
  // keep the presets, and take the address typed after the message.
  field("");
  input.key(toolkit::altCode('O'));
  input.key(kb::kEnter);  // closes the message box
  input.type("5");
  input.key(toolkit::altCode('O'));
  EXPECT_EQ(run(), toolkit::cmOK);
  EXPECT_EQ(input.seen("The number must be between    0 and   63."), 1);
  EXPECT_EQ(presets.ReceiverAddress, 5);
}

TEST_F(PresetsDialogTest, EnterInAFieldCancelsBecauseCancelIsTheDefault) {
  input.type("12");
  input.key(kb::kEnter);
  EXPECT_EQ(run(), toolkit::cmCancel);
  EXPECT_EQ(presets.ReceiverAddress, 63);
}

TEST_F(PresetsDialogTest, TheLineUnderTheComButtonsShowsTheDeviceUnderTheCursor) {
  // Given COM3 chosen, the line under the buttons should name COM3's device, and follow
  // the cursor to COM2 and COM4.
  for (int i = 0; i < 4; ++i) input.key(kb::kTab);
  input.key(kb::kUp);
  input.key(kb::kDown);
  input.key(kb::kDown);
  input.key(kb::kEsc);
  EXPECT_EQ(run(), toolkit::cmCancel);
  ASSERT_EQ(input.screens.size(), 8u);
  // Screen i is the one before key i; the line is row 16 of the screen.
  const auto deviceLine = [&](size_t screen) {
    const std::string& s = input.screens[screen];
    size_t row = 0;
    for (int y = 0; y < 16; ++y) row = s.find('\n', row) + 1;
    return s.substr(row + 25, 29);
  };
  EXPECT_EQ(deviceLine(0), "/dev/com3                    ");
  EXPECT_EQ(deviceLine(5), "/dev/com2                    ");
  EXPECT_EQ(deviceLine(7), "/dev/com4                    ");
}

}  // namespace
}  // namespace pr2250
