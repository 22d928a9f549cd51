// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing of the front panel: a box of labelled readouts in PC text attributes.
#include "sim/front_panel.h"

#include <algorithm>
#include <array>

#include "platform/toolkit/keys.h"

namespace pr2250::sim {
namespace {

// Paints the receiver's state into a character screen and decides which keys end the program. A
// drawing call blanks the whole screen, lays down the box and then writes labels and values over
// it; the box must come first because it fills its inside with blanks. Painting goes through a
// small helper that drops cells outside the screen and stops text before the right border, so the
// drawing functions use fixed positions without checking sizes.
constexpr uint8_t kBoxAttr = 0x1F;    // bright white on blue
constexpr uint8_t kLabelAttr = 0x17;  // grey on blue
constexpr uint8_t kValueAttr = 0x1F;
constexpr uint8_t kFrequencyAttr = 0x1E;  // yellow on blue
constexpr uint8_t kFaultAttr = 0x1C;      // bright red on blue

// CP437 box drawing.
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3, kTopLeft = 0xDA, kTopRight = 0xBF,
                  kBottomLeft = 0xC0, kBottomRight = 0xD9;

// Labels start at column 2. The longest one here, "Last fault", ends at column 11, which leaves
// one blank before the value.
constexpr int kValueColumn = 13;
// A value in the first column has 15 cells, 13 to 27, before it runs into this label on rows that
// carry two fields.
constexpr int kSecondLabelColumn = 28;
// "Other addr." fills columns 28 to 38, so a longer label would touch its value.
constexpr int kSecondValueColumn = 40;

// Keeps a reference to the screen, which must outlive it. Positions count from the screen's top
// left corner, where the box also starts.
class Painter {
 public:
  explicit Painter(toolkit::ScreenBuffer& screen) : screen_(screen) {}

  void put(int x, int y, uint8_t ch, uint8_t attr) {
    // Cuts the panel on a small screen: coordinates outside it do not reach at().
    if (screen_.inside(x, y)) screen_.at(x, y) = {ch, attr};
  }
  // Writes `text` from column x, never past the box's right edge.
  void text(int x, int y, const std::string& text, uint8_t attr) {
    // The last column written is 54, as 55 holds the border; a value at column 13 can therefore
    // show 42 characters, and the rest is dropped.
    for (size_t i = 0; i < text.size() && x + static_cast<int>(i) < kFrontPanelWidth - 1; ++i)
      put(x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attr);
  }
  // Writes just the characters it is given and clears nothing behind them, so a shorter value
  // relies on the blanks laid down by box().
  void field(int labelX, int valueX, int y, const char* label, const std::string& value,
             uint8_t valueAttr = kValueAttr) {
    text(labelX, y, label, kLabelAttr);
    text(valueX, y, value, valueAttr);
  }
  void box(const std::string& title, const std::string& footer) {
    const int right = kFrontPanelWidth - 1, bottom = kFrontPanelHeight - 1;
    for (int y = 0; y <= bottom; ++y)
      for (int x = 0; x <= right; ++x) put(x, y, ' ', kBoxAttr);
    // Starts at 1 and stops before `right`, leaving the corner cells to the lines below.
    for (int x = 1; x < right; ++x) {
      put(x, 0, kHorizontal, kBoxAttr);
      put(x, bottom, kHorizontal, kBoxAttr);
    }
    for (int y = 1; y < bottom; ++y) {
      put(0, y, kVertical, kBoxAttr);
      put(right, y, kVertical, kBoxAttr);
    }
    put(0, 0, kTopLeft, kBoxAttr);
    put(right, 0, kTopRight, kBoxAttr);
    put(0, bottom, kBottomLeft, kBoxAttr);
    put(right, bottom, kBottomRight, kBoxAttr);
    // Title and footer overwrite part of the border, so they come after it; the blanks around them
    // form the gap in the line.
    text(2, 0, " " + title + " ", kBoxAttr);
    text(2, bottom, " " + footer + " ", kBoxAttr);
  }

 private:
  toolkit::ScreenBuffer& screen_;
};

void drawSetting(Painter& p, const SimulatedReceiver& receiver) {
  const std::optional<ReceiverSetting>& s = receiver.setting();
  // Until a frame has set something there is no mode, filter, AGC or BFO to show, so rows 6 and 7
  // stay blank, labels included.
  if (!s) {
    p.field(2, kValueColumn, 5, "Frequency", "no frame yet", kFrequencyAttr);
    return;
  }
  p.field(2, kValueColumn, 5, "Frequency", frequencyText(s->frequencyHz), kFrequencyAttr);
  p.field(2, kValueColumn, 6, "Mode", modeName(s->mode));
  p.field(kSecondLabelColumn, kSecondValueColumn, 6, "Filter", filterName(s->filter));
  p.field(2, kValueColumn, 7, "AGC", agcName(s->agc));
  p.field(kSecondLabelColumn, kSecondValueColumn, 7, "BFO", std::to_string(s->bfo));
}

// The time matters for the rate alone, which can fall while no frame arrives; the panel therefore
// has to be redrawn with a current `nowMs` even on a quiet line.
void drawCounts(Painter& p, const SimulatedReceiver& receiver, int64_t nowMs) {
  p.field(2, kValueColumn, 9, "Frames", std::to_string(receiver.frames()));
  p.field(kSecondLabelColumn, kSecondValueColumn, 9, "Per second",
          std::to_string(receiver.framesPerSecond(nowMs)));
  p.field(2, kValueColumn, 10, "Malformed", std::to_string(receiver.malformed()),
          receiver.malformed() > 0 ? kFaultAttr : kValueAttr);
  p.field(kSecondLabelColumn, kSecondValueColumn, 10, "Other addr.",
          std::to_string(receiver.otherAddressFrames()));
  // Row 11 stays blank, label included, while there is no fault text.
  if (!receiver.lastFault().empty())
    p.field(2, kValueColumn, 11, "Last fault", receiver.lastFault(), kFaultAttr);
}

}  // namespace

void drawFrontPanel(const SimulatedReceiver& receiver, const FrontPanelLine& line, int64_t nowMs,
                    toolkit::ScreenBuffer& screen) {
  // Covers the cells beyond the 56 by 14 panel too, which box() does not touch, so nothing from
  // earlier drawing remains there.
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) screen.at(x, y) = {};
  Painter p(screen);
  p.box("PR 2250 receiver simulator", "q ends");
  p.field(2, kValueColumn, 1, "Line", line.path);
  // Without a link row 2 is left blank and the rows below keep their places.
  if (!line.link.empty()) p.field(2, kValueColumn, 2, "Link", line.link);
  p.field(2, kValueColumn, 3, "Address", std::to_string(receiver.address()));
  drawSetting(p, receiver);
  drawCounts(p, receiver, nowMs);
}

bool isEndKey(uint16_t keyCode) {
  // By character, so that q arrives as one key whatever scan code came with it.
  constexpr std::array<uint8_t, 4> kEndCharacters{'q', 'Q', 0x1B, 0x03};
  // The low byte is the character and the high byte the scan code: 0x1071 gives 0x71, 'q', and
  // 0x2E03 gives 0x03, Ctrl+C.
  const auto character = static_cast<uint8_t>(keyCode & 0xFF);
  // Alt+X is compared as a whole key code because the character list has no entry for it.
  return keyCode == toolkit::kb::kAltX ||
         std::find(kEndCharacters.begin(), kEndCharacters.end(), character) != kEndCharacters.end();
}

}  // namespace pr2250::sim
