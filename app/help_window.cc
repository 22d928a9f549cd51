// SPDX-License-Identifier: GPL-3.0-or-later
// The F1 window's scrolling text and its layout.
#include "app/help_window.h"

#include <algorithm>

#include "platform/toolkit/keys.h"
#include "platform/toolkit/palette.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

constexpr const char* kHelpTitle = "KEYS";
// Frame and one blank column on each side; the scroll bar stands in the right frame.
constexpr int kSideMargin = 2;
constexpr int kMaxRows = 19;

}  // namespace

// `lines_` is filled before the body runs, because lastTop() needs its size for the bar's range:
// 40 lines in 19 rows give 0 to 21. `bar` may be null; keys and the wheel over the text then still
// scroll.
HelpText::HelpText(const toolkit::Rect& bounds, std::vector<std::string> lines,
                   toolkit::ScrollBar* bar)
    : View(bounds), lines_(std::move(lines)), bar_(bar) {
  options |= toolkit::ofSelectable;
  eventMask |= toolkit::evBroadcast | toolkit::evMouseWheel;
  if (bar_ != nullptr) bar_->setParams(0, 0, lastTop(), std::max(size().y - 1, 1), 1);
}

int HelpText::lastTop() const { return std::max(static_cast<int>(lines_.size()) - size().y, 0); }

// Each row is blanked to its full width first, so a long line that scrolls away leaves nothing
// behind a shorter one.
void HelpText::draw() {
  const uint8_t color = getColor(toolkit::dialog_color::kStaticText);
  for (int y = 0; y < size().y; ++y) {
    toolkit::DrawBuffer b;
    b.moveChar(0, ' ', color, size().x);
    const size_t line = static_cast<size_t>(top_ + y);
    if (line < lines_.size()) b.moveStr(0, lines_[line], color, size().x);
    writeLine(0, y, size().x, 1, b);
  }
}

// Callers may pass a target outside the text, since it is clamped here. The bar is set even when
// the text does not move, which keeps the two in step.
void HelpText::scrollTo(int top) {
  top = std::clamp(top, 0, lastTop());
  if (bar_ != nullptr) bar_->setValue(top);
  if (top == top_) return;
  top_ = top;
  drawView();
}

void HelpText::handleEvent(toolkit::Event& event) {
  View::handleEvent(event);
  // The bar leads here: its value is copied to `top_` without going through scrollTo(), which
  // would set the bar again. An equal value needs no redraw.
  if (event.what == toolkit::evBroadcast && event.message.command == toolkit::cmScrollBarChanged &&
      event.message.infoPtr == bar_ && bar_ != nullptr) {
    if (bar_->value() != top_) {
      top_ = std::clamp(bar_->value(), 0, lastTop());
      drawView();
    }
    return;
  }
  if (event.what == toolkit::evMouseWheel) {
    scrollTo(top_ - toolkit::kWheelLines * event.mouse.wheel);
    clearEvent(event);
    return;
  }
  if (const auto* wheel = static_cast<const toolkit::ScrollBarWheel*>(event.message.infoPtr);
      event.what == toolkit::evBroadcast && event.message.command == toolkit::cmScrollBarWheel &&
      wheel != nullptr && bar_ != nullptr && wheel->bar == bar_) {
    scrollTo(top_ - toolkit::kWheelLines * wheel->notch);
    clearEvent(event);
    return;
  }
  if (event.what != toolkit::evKeyDown) return;
  const int page = std::max(size().y - 1, 1);
  struct Move {
    uint16_t key;
    int to;
  };
  const Move moves[] = {
      {kb::kUp, top_ - 1},      {kb::kDown, top_ + 1},
      {kb::kPgUp, top_ - page}, {kb::kPgDn, top_ + page},
      {kb::kHome, 0},           {kb::kEnd, lastTop()},
      {kb::kCtrlPgUp, 0},       {kb::kCtrlPgDn, lastTop()},
  };
  for (const Move& m : moves) {
    if (event.keyDown.keyCode == m.key) {
      scrollTo(m.to);
      clearEvent(event);
      return;
    }
  }
}

std::unique_ptr<toolkit::Dialog> makeHelpWindow(std::vector<std::string> lines,
                                                toolkit::Point desktopSize) {
  int textWidth = 0;
  for (const std::string& line : lines)
    textWidth = std::max(textWidth, static_cast<int>(line.size()));
  textWidth = std::min(textWidth, std::min(kHelpTextWidth, desktopSize.x - 2 * kSideMargin));
  // 40 lines on a desktop 23 rows high give min(40, 19, 21) = 19 rows, and a window 21 high with
  // its frame.
  const int rows = std::min({static_cast<int>(lines.size()), kMaxRows, desktopSize.y - 2});
  const int width = textWidth + 2 * kSideMargin;
  const int height = rows + 2;
  auto dialog = std::make_unique<toolkit::Dialog>(toolkit::Rect{0, 0, width, height}, kHelpTitle);
  dialog->options |= toolkit::ofCentered;
  // Inserted before the text, whose constructor already sets the bar's range through this pointer.
  auto* bar = dialog->insert(
      std::make_unique<toolkit::ScrollBar>(toolkit::Rect{width - 1, 1, width, height - 1}));
  if (static_cast<int>(lines.size()) <= rows) bar->hide();
  // `lines` is moved away here, so its size must be read before this point.
  dialog->insert(std::make_unique<HelpText>(
      toolkit::Rect{kSideMargin, 1, kSideMargin + textWidth, 1 + rows}, std::move(lines), bar));
  dialog->selectNext(false);
  return dialog;
}

}  // namespace pr2250
