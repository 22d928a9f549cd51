// SPDX-License-Identifier: GPL-3.0-or-later
// The heard log's rows as pr2250rc-db prints them: a table, CSV or JSON, and the summary
// per frequency and mode that monitors compile by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "heard/heard_db.h"
#include "platform/terminal/visible_text.h"

namespace pr2250::dbtool {

enum class HeardFormat { kText, kCsv, kJson };

// One frequency and mode of the log.
struct HeardSummary {
  int32_t frequencyHz = 0;
  std::string mode;
  int64_t holds = 0;
  int64_t heardMs = 0;           // the holds' time together
  int64_t firstUtcMs = 0;        // the first hold's start
  int64_t lastUtcMs = 0;         // the last hold's end
  std::array<bool, 24> hours{};  // the hours of the day (UTC) some hold was in
};

// In frequency and mode order.
std::vector<HeardSummary> SummarizeHeard(const std::vector<HeardRow>& rows);

std::string FormatHeardRows(const std::vector<HeardRow>& rows, HeardFormat format,
                            platform::TextCharset charset);
std::string FormatHeardSummary(const std::vector<HeardSummary>& summary, HeardFormat format,
                               platform::TextCharset charset);
// "03-05 14 22": the hours, runs of them joined.
std::string HoursText(const std::array<bool, 24>& hours);

}  // namespace pr2250::dbtool
