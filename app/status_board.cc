// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the notice the status line shows.
#include "app/status_board.h"

namespace pr2250 {

std::optional<toolkit::StatusNotice> StatusBoard::current() const {
  std::optional<NoticeOffer> best;
  for (const Source& source : sources_) {
    std::optional<NoticeOffer> offer = source();
    if (offer && (!best || offer->priority > best->priority)) best = std::move(offer);
  }
  if (!best) return std::nullopt;
  return std::move(best->notice);
}

}  // namespace pr2250
