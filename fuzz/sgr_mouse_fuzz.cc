// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the SGR mouse report decoder with any tail a terminal may send after \E[<:
// it must never fail, and a report it accepts must name a cell at or after the first,
// a left, right or other button, and end as the text says (M press or move, m release);
// a wheel notch is one notch up or down, never a button, a release or a move.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/sgr_mouse.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);
  const std::optional<platform::SgrMouseReport> report = platform::parseSgrMouseTail(tail);
  if (!report) return 0;
  check(report->where.x >= 0 && report->where.y >= 0);
  check(report->where.x < 65535 && report->where.y < 65535);
  check(report->button <= 2);
  check(tail.back() == (report->release ? 'm' : 'M'));
  check(report->wheel >= -1 && report->wheel <= 1);
  if (report->wheel != 0) check(report->button == 0 && !report->release && !report->motion);
  return 0;
}
