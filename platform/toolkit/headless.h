// SPDX-License-Identifier: GPL-3.0-or-later
// A screen of cells in memory and scripted input, so that tests drive windows and
// dialogs without a terminal and without sleeping.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/fake_clock.h"
#include "platform/toolkit/input.h"
#include "platform/toolkit/screen.h"

namespace toolkit {

class HeadlessScreen : public Screen {
 public:
  explicit HeadlessScreen(int width = 80, int height = 25) : size_{width, height} {}

  Point size() const override { return size_; }
  void present(const ScreenBuffer& cells, const CursorState& cursor) override;
  void setSize(Point size) { size_ = size; }

  // What the last present() showed.
  std::string rowText(int y) const;
  std::string text(int x, int y, int length) const;
  uint8_t attrAt(int x, int y) const;
  uint8_t charAt(int x, int y) const;
  // The first position (row by row) where `text` stands, if any.
  std::optional<Point> find(const std::string& text) const;
  const CursorState& cursor() const { return cursor_; }
  int presentCount() const { return presents_; }
  // The cells the last present() said were damaged, row by row (empty spans left out).
  struct DamagedRow {
    int y = 0;
    ScreenBuffer::Span span;
    friend bool operator==(const DamagedRow& a, const DamagedRow& b) {
      return a.y == b.y && a.span.left == b.span.left && a.span.right == b.span.right;
    }
  };
  const std::vector<DamagedRow>& lastDamage() const { return lastDamage_; }

 private:
  Point size_;
  ScreenBuffer shown_;
  CursorState cursor_;
  int presents_ = 0;
  std::vector<DamagedRow> lastDamage_;
};

// Thrown when a modal loop waits for input that the test never scripted.
class InputExhausted : public std::runtime_error {
 public:
  InputExhausted() : std::runtime_error("scripted input exhausted") {}
};

// Input from a script. Waiting with nothing scripted advances the fake clock to
// the deadline, or throws InputExhausted when there is none.
class ScriptedInput : public Input {
 public:
  explicit ScriptedInput(platform::FakeClock& clock) : clock_(clock) {}

  bool wait(std::optional<std::chrono::milliseconds> timeout) override;
  bool read(InputEvent& out) override;

  void key(uint16_t keyCode);
  // Each character as the key that types it.
  void type(const std::string& text);
  void press(Point where, uint8_t buttons = 1);
  void release(Point where);
  void move(Point where, uint8_t buttons = 1);
  // A press and a release on one cell.
  void click(Point where);
  // One notch of the wheel: +1 up, -1 down.
  void wheel(Point where, int8_t notch);
  void push(const InputEvent& event) { events_.push_back(event); }
  bool empty() const { return events_.empty(); }
  // A termination signal arrives: it is seen before the events still scripted.
  void signalTermination() { terminationSignalled_ = true; }
  bool terminationRequested() override { return terminationSignalled_; }

 private:
  platform::FakeClock& clock_;
  std::deque<InputEvent> events_;
  bool terminationSignalled_ = false;
};

// The three fakes a headless application needs, made together.
struct HeadlessEnvironment {
  explicit HeadlessEnvironment(int width = 80, int height = 25) : screen(width, height) {}
  platform::FakeClock clock;
  HeadlessScreen screen;
  ScriptedInput input{clock};
};

}  // namespace toolkit
