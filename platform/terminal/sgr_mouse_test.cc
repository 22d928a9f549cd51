// SPDX-License-Identifier: GPL-3.0-or-later
// The tail of an SGR mouse report, decoded or refused.
#include "platform/terminal/sgr_mouse.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs parseSgrMouseTail() over a table that pairs a tail with the report it must give, or with
// nullopt where it must be refused. The has_value() comparison is an ASSERT because the field
// checks after it dereference both optionals, and a refused row stops at the continue. The refused
// rows include a zero column, a missing final letter, too few or too many numbers and a column
// over the limit.
TEST(SgrMouseTest, DecodesPressesReleasesMovesAndRefusesWhatIsNoReport) {
  const struct {
    std::string tail;
    std::optional<SgrMouseReport> report;
  } cases[] = {
      {"0;5;3M", SgrMouseReport{1, false, false, {4, 2}}},
      {"0;5;3m", SgrMouseReport{1, true, false, {4, 2}}},
      {"2;300;60M", SgrMouseReport{2, false, false, {299, 59}}},
      {"32;6;3M", SgrMouseReport{1, false, true, {5, 2}}},
      {"1;1;1M", SgrMouseReport{0, false, false, {0, 0}}},   // the middle button
      {"64;1;1M", SgrMouseReport{0, false, false, {0, 0}}},  // the wheel
      {"0;0;3M", std::nullopt},
      {"0;5;3", std::nullopt},
      {"0;5M", std::nullopt},
      {"0;5;3;4M", std::nullopt},
      {";5;3M", std::nullopt},
      {"0;99999;3M", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<SgrMouseReport> got = parseSgrMouseTail(c.tail);
    ASSERT_EQ(got.has_value(), c.report.has_value()) << c.tail;
    if (!got) continue;
    EXPECT_EQ(got->button, c.report->button) << c.tail;
    EXPECT_EQ(got->release, c.report->release) << c.tail;
    EXPECT_EQ(got->motion, c.report->motion) << c.tail;
    EXPECT_EQ(got->where, c.report->where) << c.tail;
  }
}

}  // namespace
}  // namespace platform
