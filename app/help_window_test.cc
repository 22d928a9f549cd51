// SPDX-License-Identifier: GPL-3.0-or-later
// The F1 window's text: the wheel, over the text or its scroll bar, scrolls it within its
// lines, the scroll bar following.
#include "app/help_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"

namespace pr2250 {
namespace {

// Given 40 lines in a window of 19 rows, each notch should move the text three lines,
// never before the first line nor past the last page, and the scroll bar with it.
TEST(HelpWindowTest, TheWheelScrollsTheTextThreeLinesANotch) {
  toolkit::HeadlessEnvironment env;
  toolkit::Application app({env.screen, env.input, env.clock});
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  auto* window = app.desktop()->insert(makeHelpWindow(lines, app.desktop()->size()));
  auto* bar = dynamic_cast<toolkit::ScrollBar*>(window->firstThat(
      [](toolkit::View& v) { return dynamic_cast<toolkit::ScrollBar*>(&v) != nullptr; }));
  ASSERT_NE(bar, nullptr);
  app.processPendingInput();
  const toolkit::Point text = window->makeGlobal({3, 1});
  // The row that shows `line`, or -1.
  auto rowOf = [&](const std::string& line) {
    const auto at = env.screen.find(line + " ");
    return at ? at->y - text.y : -1;
  };
  const struct {
    std::vector<int8_t> notches;
    int top;
  } cases[] = {{{-1}, 3},
               {{-1, -1}, 9},
               {std::vector<int8_t>(6, -1), 21},
               {{1}, 18},
               {std::vector<int8_t>(9, 1), 0}};
  for (const auto& c : cases) {
    for (int8_t notch : c.notches) env.input.wheel(text, notch);
    app.processPendingInput();
    EXPECT_EQ(rowOf("line " + std::to_string(c.top)), 0) << c.top;
    EXPECT_EQ(bar->value(), c.top);
  }
  // Over the scroll bar in the frame, as over the text.
  env.input.wheel(bar->makeGlobal({0, 5}), -1);
  app.processPendingInput();
  EXPECT_EQ(rowOf("line 3"), 0);
  EXPECT_EQ(bar->value(), 3);
}

}  // namespace
}  // namespace pr2250
