// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing, tuning, keys, mouse and wheel of the frequency readout.
#include "panel/frequency_readout.h"

#include <algorithm>
#include <array>

#include "link/command_frame.h"
#include "panel/panel_commands.h"
#include "platform/toolkit/draw_buffer.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {
namespace {

// CP437 box characters.
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;

// Row 1 column of each digit, by cursorDigit 1..7 (index 0 unused).
constexpr std::array<int, 8> kDigitColumn = {0, 10, 9, 7, 6, 5, 3, 2};

// Step of Up and Down, by cursorDigit.
constexpr std::array<int32_t, 8> kDigitStep = {0,      10,      100,       1'000,
                                               10'000, 100'000, 1'000'000, 10'000'000};

// cursorDigit chosen by a click on a column, 0 for columns that select none.
int digitAtColumn(int x) {
  // The search starts at 1 because the unused entry 0 holds column 0, the box's left bar. The
  // points in columns 4 and 8 and the single hertz in column 11 are in no entry and give 0.
  for (int digit = 1; digit <= 7; ++digit) {
    if (kDigitColumn[static_cast<size_t>(digit)] == x) return digit;
  }
  return 0;
}

}  // namespace

// The text is built at once because digitsValue reads the frequency back from it. The wheel and
// broadcasts have to be asked for in the event mask.
FrequencyReadout::FrequencyReadout(const toolkit::Rect& bounds)
    : View(bounds), displayText_(DisplayTextFor(0)) {
  options |= toolkit::ofSelectable | toolkit::ofFirstClick;
  eventMask |= toolkit::evBroadcast | toolkit::evMouseWheel;
}

std::string FrequencyReadout::DisplayTextFor(int32_t hertz) {
  std::string text = std::to_string(std::clamp(hertz, 0, kMaxShown));
  // Padding to eight digits first keeps both insert positions fixed from the right. 1,000 becomes
  // "    1000", then "    1.000", then "  .  1.000", and a blank at each end makes 12 characters.
  text.insert(0, text.size() < 8 ? 8 - text.size() : 0, ' ');
  text.insert(text.size() - 3, ".");
  text.insert(text.size() - 7, ".");
  return " " + text + " ";
}

int FrequencyReadout::CursorColumn(int digit) {
  // cursorDigit is public, so the clamp keeps a stray value from indexing outside the table.
  return kDigitColumn[static_cast<size_t>(std::clamp(digit, 1, 7))];
}

void FrequencyReadout::draw() {
  const uint8_t box = focused() ? kFocusedBoxAttr : kNormalBoxAttr;
  // A step redraws its digits only: the box's top and bottom are made when composed.
  const toolkit::Rect area = drawnArea();
  if (area.top <= 0) {
    toolkit::DrawBuffer top;
    top.moveChar(0, kHorizontal, box, 14);
    top.putChar(0, kTopLeft);
    top.moveStr(2, "Frequency", box);
    top.putChar(13, kTopRight);
    writeLine(0, 0, 14, 1, top);
  }
  // The area's bottom is exclusive, so the middle row is needed only when the area starts at row 1
  // or above and ends at 2 or below.
  if (area.top <= 1 && area.bottom >= 2) {
    toolkit::DrawBuffer middle;
    middle.moveChar(0, kVertical, box, 1);
    middle.moveStr(1, displayText_, kDigitAttr);
    middle.moveChar(13, kVertical, box, 1);
    // This comes after the text, whose attribute would otherwise cover the cursor cell.
    middle.putAttribute(CursorColumn(cursorDigit), kCursorAttr);
    writeLine(0, 1, 14, 1, middle);
  }
  if (area.bottom >= 3) {
    toolkit::DrawBuffer bottom;
    bottom.moveChar(0, kHorizontal, box, 14);
    bottom.putChar(0, kBottomLeft);
    bottom.putChar(13, kBottomRight);
    writeLine(0, 2, 14, 1, bottom);
  }
}

// Blanks and points are skipped, so " 14.235.675 " gives 14235675. Eight digits at most fit an
// int32_t.
int32_t FrequencyReadout::digitsValue() const {
  int32_t value = 0;
  for (char c : displayText_) {
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  }
  return value;
}

void FrequencyReadout::setFrequency(int32_t hertz) {
  frequency_ = std::clamp(hertz, 0, kMaxShown);
  displayText_ = DisplayTextFor(frequency_);
}

void FrequencyReadout::getData(std::span<uint8_t> record) {
  // A record that is too short is left untouched.
  if (record.size() < 4) return;
  frequency_ = digitsValue();
  const auto u = static_cast<uint32_t>(frequency_);
  for (size_t i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(u >> (8 * i));
}

void FrequencyReadout::setData(std::span<const uint8_t> record) {
  if (record.size() < 4) return;
  const uint32_t u =
      record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
  // A number with the top bit set turns negative here and is held at 0.
  setFrequency(static_cast<int32_t>(u));
}

bool FrequencyReadout::Tune(int32_t step) {
  // The sum is made in 64 bits so that no step can overflow before the range check. 20,000,000
  // plus 10,000,000 is past the limit and leaves everything as it was. Nothing is broadcast from
  // here; handleEvent does that.
  const int64_t next = static_cast<int64_t>(digitsValue()) + step;
  if (next < 0 || next > kMaxFrequencyHz) return false;
  working_ = static_cast<int32_t>(next);
  const std::string before = displayText_;
  setFrequency(working_);
  drawChangedDigits(before);
  return true;
}

void FrequencyReadout::drawChangedDigits(const std::string& before) {
  // The changed part is narrowed from both ends. From 10.000.090 to 10.000.100, positions 8 and 9
  // differ, so first is 8, end is 10, and columns 9 and 10 are drawn.
  size_t first = 0;
  while (first < before.size() && first < displayText_.size() &&
         before[first] == displayText_[first]) {
    ++first;
  }
  if (before.size() != displayText_.size() || first == before.size()) {
    drawView();
    return;
  }
  size_t end = before.size();
  while (end > first && before[end - 1] == displayText_[end - 1]) --end;
  // The digits start in the box's second column, on its middle row.
  drawPart({1 + static_cast<int>(first), 1, 1 + static_cast<int>(end), 2});
}

void FrequencyReadout::handleEvent(toolkit::Event& event) {
  // Kept so that the end of the method can tell whether a key or the wheel really changed the
  // frequency. A refused step leaves it equal, and no cmPanelChanged goes out.
  const int32_t before = frequency_;
  View::handleEvent(event);
  if (event.what == toolkit::evBroadcast && event.message.command == cmRefreshPanel) {
    drawView();
  } else if (event.what == toolkit::evMouseDown && containsMouse(event)) {
    // Only the column counts, so a click on the top or bottom line of the box also picks the digit
    // in line with it.
    const int digit = digitAtColumn(makeLocal(event.mouse.where).x);
    if (digit != 0) cursorDigit = static_cast<int16_t>(digit);
    clearEvent(event);
    drawView();
  } else if (event.what == toolkit::evMouseWheel && containsMouse(event)) {
    // The digit under the pointer steps, as Up and Down step the digit at the cursor.
    const int digit = digitAtColumn(makeLocal(event.mouse.where).x);
    if (digit != 0) (void)Tune(event.mouse.wheel * kDigitStep[static_cast<size_t>(digit)]);
    clearEvent(event);
  } else if (event.what == toolkit::evKeyDown && focused()) {
    switch (event.keyDown.keyCode) {
      case toolkit::kb::kLeft:
        // At either end the key is left uncleared, so that another view may still use it.
        if (cursorDigit < 7) {
          ++cursorDigit;
          clearEvent(event);
          drawView();
        }
        break;
      case toolkit::kb::kRight:
        if (cursorDigit > 1) {
          --cursorDigit;
          clearEvent(event);
          drawView();
        }
        break;
      case toolkit::kb::kUp:
      case toolkit::kb::kDown: {
        const int32_t step = kDigitStep[static_cast<size_t>(std::clamp<int>(cursorDigit, 1, 7))];
        (void)Tune(event.keyDown.keyCode == toolkit::kb::kUp ? step : -step);
        // Cleared even when the step was refused, so the key goes no further.
        clearEvent(event);
        break;
      }
      default:
        break;
    }
  }
  if (frequency_ != before) {
    toolkit::message(owner(), toolkit::evBroadcast, cmPanelChanged, nullptr);
  }
}

void FrequencyReadout::setState(uint16_t flags, bool enable) {
  // The base class goes first, so that focused() already gives the new state when draw picks the
  // box colour.
  View::setState(flags, enable);
  // The box changes colour with the focus.
  if ((flags & toolkit::sfFocused) != 0) drawView();
}

}  // namespace pr2250
