// SPDX-License-Identifier: GPL-3.0-or-later
// The headless screen's readers and the scripted input.
#include "platform/toolkit/headless.h"

#include "platform/toolkit/keys.h"

namespace toolkit {

// Keeps the latest presented frame for tests to query and supplies input from a queue of prepared
// events. present() replaces the previous frame together with its damage list, so the readers see
// nothing older. The scripting calls append to the queue and read() takes from its front, so
// events arrive in scripted order. wait() does not block: time passes only on the fake clock.
void HeadlessScreen::present(const ScreenBuffer& cells, const CursorState& cursor) {
  shown_ = cells;
  cursor_ = cursor;
  ++presents_;
  lastDamage_.clear();
  for (int y = 0; y < cells.height(); ++y) {
    if (!cells.damaged(y).empty()) lastDamage_.push_back({y, cells.damaged(y)});
  }
}

std::string HeadlessScreen::rowText(int y) const { return text(0, y, shown_.width()); }

std::string HeadlessScreen::text(int x, int y, int length) const {
  std::string s;
  for (int i = x; i < x + length; ++i) {
    // Cells outside the frame read as spaces, so columns stay aligned when the range runs off an
    // edge.
    s.push_back(shown_.inside(i, y) ? static_cast<char>(shown_.at(i, y).ch) : ' ');
  }
  return s;
}

uint8_t HeadlessScreen::attrAt(int x, int y) const {
  return shown_.inside(x, y) ? shown_.at(x, y).attr : 0;
}

uint8_t HeadlessScreen::charAt(int x, int y) const {
  return shown_.inside(x, y) ? shown_.at(x, y).ch : 0;
}

std::optional<Point> HeadlessScreen::find(const std::string& wanted) const {
  for (int y = 0; y < shown_.height(); ++y) {
    // Each row is searched alone, so text that wraps onto the next row is not found. One character
    // per cell makes the string index the column.
    const size_t at = rowText(y).find(wanted);
    if (at != std::string::npos) return Point{static_cast<int>(at), y};
  }
  return std::nullopt;
}

bool ScriptedInput::wait(std::optional<std::chrono::milliseconds> timeout) {
  if (!events_.empty()) return true;
  // With no events and no deadline nothing could end the wait, so throwing stops a test from
  // hanging.
  if (!timeout) throw InputExhausted();
  clock_.advanceMs(timeout->count());
  return false;
}

bool ScriptedInput::read(InputEvent& out) {
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

void ScriptedInput::key(uint16_t keyCode) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.keyCode = keyCode;
  events_.push_back(e);
}

void ScriptedInput::type(const std::string& text) {
  // For example, 'a' is queued as 0x1E61 and 'A' as 0x1E41: same scan code, different character.
  for (char c : text) key(keyCodeOfChar(static_cast<uint8_t>(c)));
}

void ScriptedInput::press(Point where, uint8_t buttons) {
  events_.push_back({InputEvent::Kind::kMousePress, 0, where, buttons});
}

void ScriptedInput::release(Point where) {
  // Zero buttons means none is still held; a release with another button down has to go through
  // push().
  events_.push_back({InputEvent::Kind::kMouseRelease, 0, where, 0});
}

void ScriptedInput::move(Point where, uint8_t buttons) {
  events_.push_back({InputEvent::Kind::kMouseMove, 0, where, buttons});
}

void ScriptedInput::wheel(Point where, int8_t notch) {
  events_.push_back({InputEvent::Kind::kMouseWheel, 0, where, 0, notch});
}

void ScriptedInput::click(Point where) {
  press(where);
  release(where);
}

}  // namespace toolkit
