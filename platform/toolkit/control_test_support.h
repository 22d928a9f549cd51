// SPDX-License-Identifier: GPL-3.0-or-later
// A headless application with one dialog on its desktop, for the tests of the
// dialog controls: it records the commands and broadcasts that reach the dialog.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/application.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/headless.h"

namespace toolkit::testing {

class RecordingDialog : public Dialog {
 public:
  using Dialog::Dialog;
  void handleEvent(Event& event) override {
    if (event.what == evCommand) commands.push_back(event.message.command);
    if (event.what == evBroadcast)
      broadcasts.push_back({event.message.command, event.message.infoPtr});
    Dialog::handleEvent(event);
  }
  int broadcastCount(uint16_t command) const {
    int n = 0;
    for (const auto& b : broadcasts) n += b.command == command ? 1 : 0;
    return n;
  }
  struct Broadcast {
    uint16_t command;
    void* info;
  };
  std::vector<uint16_t> commands;
  std::vector<Broadcast> broadcasts;
};

class TestApp : public Application {
 public:
  using Application::Application;
  void idle() override {
    ++idleCalls;
    if (onIdle) onIdle();
  }
  std::function<void()> onIdle;
  int idleCalls = 0;
};

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    dialog = app.desktop()->insert(std::make_unique<RecordingDialog>(Rect{0, 0, 70, 20}, "Test"));
  }
  // Handles the scripted input and composes the screen.
  void run() { app.processPendingInput(); }
  // Screen position of a view's local cell.
  static Point at(const View* v, int x, int y) { return v->makeGlobal({x, y}); }
  std::string textOf(const View* v, int x, int y, int length) const {
    const Point p = at(v, x, y);
    return env.screen.text(p.x, p.y, length);
  }
  uint8_t attrOf(const View* v, int x, int y) const {
    const Point p = at(v, x, y);
    return env.screen.attrAt(p.x, p.y);
  }

  HeadlessEnvironment env;
  TestApp app{{env.screen, env.input, env.clock}};
  RecordingDialog* dialog;
};

}  // namespace toolkit::testing
