// SPDX-License-Identifier: GPL-3.0-or-later
// Layout and modal run of the message box.
#include "platform/toolkit/message_box.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/system/translation.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_buffer.h"
#include "platform/toolkit/static_text.h"

namespace toolkit {
namespace {

// Builds a dialog sized to its text and runs it modally. makeMessageBox() fixes the width from the
// text and the buttons, wraps the text to that width to learn the height, and then inserts the
// text and the buttons. messageBox() supplies the desktop's size and returns the command that
// ended the run.
constexpr std::array<const char*, 4> kTitles = {"Warning", "Error", "Information", "Confirm"};

struct ButtonKind {
  uint16_t option;
  const char* title;
  uint16_t command;
};
// The titles are shown in the operator's language, each with the hot letter it has there.
constexpr std::array<ButtonKind, 4> kButtons = {{
    {mfYesButton, platform::translatableIn("button", "~Y~es"), cmYes},
    {mfNoButton, platform::translatableIn("button", "~N~o"), cmNo},
    {mfOKButton, platform::translatableIn("button", "O~K~"), cmOK},
    {mfCancelButton, platform::translatableIn("button", "Cancel"), cmCancel},
}};

constexpr int kButtonWidth = 10;
// A button's cells beside its title: the blanks around it and the shadow.
constexpr int kButtonFrame = 4;
constexpr int kButtonGap = 2;
constexpr int kMinBoxWidth = 30;
constexpr int kMaxTextWidth = 60;
// Frame and two blank columns on each side of the text.
constexpr int kSideMargin = 3;

// The longest paragraph (the text between line breaks) in cells.
int longestParagraph(std::string_view text) {
  int longest = 0;
  int current = 0;
  for (char c : text) {
    if (c == kLineBreak) {
      current = 0;
    } else if (c != kCentreMark && c != '\n') {
      // Updating on each character means the last paragraph counts without a closing break.
      longest = std::max(longest, ++current);
    }
  }
  return longest;
}

uint8_t upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

// A box holds nothing to type into, so a button's hot letter alone, in either case,
// presses it.
class MessageBoxDialog : public Dialog {
 public:
  using Dialog::Dialog;

  // Looks for a matching button before the base class sees the key. Keys with no character code,
  // such as Alt combinations, and characters that match no button go on to Dialog.
  void handleEvent(Event& event) override {
    if (event.what == evKeyDown && event.keyDown.charCode() != 0) {
      const uint8_t letter = upper(event.keyDown.charCode());
      for (const auto& view : subviews()) {
        auto* button = dynamic_cast<Button*>(view.get());
        if (button != nullptr && hotKey(button->title()) == letter) {
          button->press();
          clearEvent(event);
          return;
        }
      }
    }
    Dialog::handleEvent(event);
  }
};

}  // namespace

std::unique_ptr<Dialog> makeMessageBox(std::string_view text, uint16_t options, Point desktopSize) {
  std::vector<const ButtonKind*> shown;
  std::vector<std::string> titles;
  int buttonWidth = kButtonWidth;
  for (const ButtonKind& b : kButtons) {
    if ((options & b.option) == 0) continue;
    shown.push_back(&b);
    titles.push_back(platform::screenTextIn("button", b.title));
    // A longer title in another language widens every button of the box alike.
    const auto letters = static_cast<int>(
        std::count_if(titles.back().begin(), titles.back().end(), [](char c) { return c != '~'; }));
    buttonWidth = std::max(buttonWidth, letters + kButtonFrame);
  }
  const int buttons = static_cast<int>(shown.size());
  const int buttonsWidth = buttons * (buttonWidth + kButtonGap) - kButtonGap;
  const int maxText = std::max(std::min(kMaxTextWidth, desktopSize.x - 2 * kSideMargin - 4), 10);
  int textWidth = std::min(longestParagraph(text), maxText);
  textWidth = std::max({textWidth, buttonsWidth, kMinBoxWidth - 2 * kSideMargin});
  const int lines = std::max(static_cast<int>(layoutText(text, textWidth).size()), 1);
  const int width = textWidth + 2 * kSideMargin;
  // Frame, blank, the text, blank, the buttons with their shadow row, frame.
  const int height = lines + 6;

  auto dialog =
      std::make_unique<MessageBoxDialog>(Rect{0, 0, width, height}, kTitles[options & 0x3]);
  dialog->options |= ofCentered;
  dialog->insert(std::make_unique<StaticText>(
      Rect{kSideMargin, 2, kSideMargin + textWidth, 2 + lines}, std::string(text)));
  int x = (width - buttonsWidth) / 2;
  for (size_t i = 0; i < shown.size(); ++i) {
    dialog->insert(std::make_unique<Button>(Rect{x, height - 3, x + buttonWidth, height - 1},
                                            titles[i], shown[i]->command, bfNormal));
    x += buttonWidth + kButtonGap;
  }
  dialog->selectNext(false);
  return dialog;
}

uint16_t messageBox(View& over, std::string_view text, uint16_t options) {
  Application* app = over.application();
  if (app == nullptr || app->desktop() == nullptr) return cmCancel;
  auto dialog = makeMessageBox(text, options, app->desktop()->size());
  return app->desktop()->execView(dialog);
}

}  // namespace toolkit
