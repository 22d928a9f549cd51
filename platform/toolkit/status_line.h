// The status line on the bottom row: labelled items ("~Alt-X~ Exit") and unlabelled
// keys, each turning a key press or a click into a command.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

struct StatusItem {
  std::string text;  // ~-marked; empty for a key without a label
  uint16_t keyCode = 0;
  uint16_t command = 0;
};

class StatusLine : public View {
 public:
  StatusLine(const Rect& bounds, std::vector<StatusItem> items);
  // The standard line: "~Alt-X~ Exit" and the window keys F10, Alt+F3, F5,
  // Ctrl+F5, F6 and Shift+F6.
  static std::vector<StatusItem> standardItems();

  void draw() override;
  void handleEvent(Event& event) override;
  const std::vector<StatusItem>& items() const { return items_; }

 private:
  // The labelled item at column x, or nullptr.
  const StatusItem* itemAt(int x) const;

  std::vector<StatusItem> items_;
  const StatusItem* pressed_ = nullptr;
};

}  // namespace toolkit
