// SPDX-License-Identifier: GPL-3.0-or-later
// The status line on the bottom row: labelled items ("~Alt-X~ Exit") and unlabelled
// keys, each turning a key press or a click into a command, and after the items a
// notice (see status_notice.h) that its owner keeps up to date.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/status_notice.h"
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
  // Replaces the items, and so where the notice starts.
  void setItems(std::vector<StatusItem> items);

  // Shows `text` (CP437, already fitted) from noticeColumn(), a blank before and after
  // it in the notice's colour; redraws only when it changed. Empty: no notice.
  void setNotice(std::string text, NoticeTone tone);
  // The first column after the labelled items and their blanks that a notice may use.
  int noticeColumn() const;

 private:
  // The labelled item at column x, or nullptr.
  const StatusItem* itemAt(int x) const;

  std::vector<StatusItem> items_;
  const StatusItem* pressed_ = nullptr;
  std::string notice_;
  NoticeTone noticeTone_ = NoticeTone::kQuiet;
};

}  // namespace toolkit
