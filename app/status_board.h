// SPDX-License-Identifier: GPL-3.0-or-later
// The status line's notice area as a small model: sources offer notices with a
// priority, and the area shows the one of highest priority, fitted to its room.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/toolkit/status_notice.h"

namespace pr2250 {

// Priorities of the notices the console shows; a higher one takes the room.
inline constexpr int kPriorityQuietLink = 10;
inline constexpr int kPriorityRebuiltIndex = 15;
inline constexpr int kPriorityScan = 20;
inline constexpr int kPriorityLinkFailure = 30;

struct NoticeOffer {
  int priority = 0;
  toolkit::StatusNotice notice;
};

class StatusBoard {
 public:
  // Asked at each update; none: nothing to say now.
  using Source = std::function<std::optional<NoticeOffer>()>;

  void addSource(Source source) { sources_.push_back(std::move(source)); }
  // The offer of highest priority; the source added first wins a tie.
  std::optional<toolkit::StatusNotice> current() const;

 private:
  std::vector<Source> sources_;
};

}  // namespace pr2250
