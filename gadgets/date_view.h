// SPDX-License-Identifier: GPL-3.0-or-later
// The date gadget: the date text formed at start-up, never updated.
#pragma once

#include <string>
#include <string_view>

#include "platform/toolkit/view.h"

namespace pr2250 {

class DateView : public toolkit::View {
 public:
  // Keeps at most the first 11 characters of `text`.
  DateView(const toolkit::Rect& bounds, std::string_view text);

  // The text from the first cell on, in colour 2 of the owner's palette.
  void draw() override;

  const std::string& dateText() const { return DateText; }

  static constexpr size_t kMaxText = 11;

 private:
  std::string DateText;
};

}  // namespace pr2250
