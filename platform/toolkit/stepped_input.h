// SPDX-License-Identifier: GPL-3.0-or-later
// Test input that mixes scripted keys and clicks with checks: a check runs when the
// event loop asks for the next input and nothing is queued, so a test can look at a
// modal dialog (or the screen) while it is open, then go on typing into it.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/system/fake_clock.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/input.h"
#include "platform/toolkit/keys.h"

namespace toolkit::testing {

class SteppedInput : public Input {
 public:
  explicit SteppedInput(platform::FakeClock& clock) : clock_(clock) {}

  void key(uint16_t keyCode) { push({InputEvent::Kind::kKey, keyCode, {}, 0}); }
  void type(const std::string& text) {
    for (char c : text) key(keyCodeOfChar(static_cast<uint8_t>(c)));
  }
  void click(Point where) {
    push({InputEvent::Kind::kMousePress, 0, where, 1});
    push({InputEvent::Kind::kMouseRelease, 0, where, 0});
  }
  void wheel(Point where, int8_t notch) {
    push({InputEvent::Kind::kMouseWheel, 0, where, 0, notch});
  }
  // Runs `check` once every input before it has been taken.
  void then(std::function<void()> check) { steps_.push_back({{}, std::move(check)}); }
  bool empty() const { return steps_.empty(); }

  bool wait(std::optional<std::chrono::milliseconds> timeout) override {
    if (!steps_.empty()) return true;
    if (!timeout) throw InputExhausted();
    clock_.advanceMs(timeout->count());
    return false;
  }
  bool read(InputEvent& out) override {
    while (!steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (step.check) {
        step.check();
        continue;
      }
      out = step.event;
      return true;
    }
    return false;
  }

 private:
  struct Step {
    InputEvent event;
    std::function<void()> check;
  };
  void push(const InputEvent& event) { steps_.push_back({event, nullptr}); }

  platform::FakeClock& clock_;
  std::deque<Step> steps_;
};

}  // namespace toolkit::testing
