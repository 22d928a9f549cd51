// SPDX-License-Identifier: GPL-3.0-or-later
// The F1 window: the keys of the window that has the focus, in a dialog whose text
// scrolls with the arrow and page keys and which Esc closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/dialog.h"
#include "platform/toolkit/scroll_bar.h"

namespace pr2250 {

// Lines of text that scroll: Up, Down, PgUp, PgDn, Home, End (and Ctrl+PgUp, Ctrl+PgDn)
// and the wheel move them, and the scroll bar follows and leads.
class HelpText : public toolkit::View {
 public:
  // `bar` is borrowed: insert it into the same dialog first.
  HelpText(const toolkit::Rect& bounds, std::vector<std::string> lines, toolkit::ScrollBar* bar);

  void draw() override;
  void handleEvent(toolkit::Event& event) override;

 private:
  void scrollTo(int top);
  int lastTop() const;

  std::vector<std::string> lines_;
  toolkit::ScrollBar* bar_;
  int top_ = 0;  // the line on the first row, 0..lastTop()
};

// "KEYS" with `lines`, centred on a desktop of `desktopSize`; at most kHelpTextWidth cells
// of text wide. Run it modally.
inline constexpr int kHelpTextWidth = 60;
std::unique_ptr<toolkit::Dialog> makeHelpWindow(std::vector<std::string> lines,
                                                toolkit::Point desktopSize);

}  // namespace pr2250
