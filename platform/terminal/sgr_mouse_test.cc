// SPDX-License-Identifier: GPL-3.0-or-later
// The tail of an SGR mouse report, decoded or refused.
#include "platform/terminal/sgr_mouse.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Runs a table of report tails through parseSgrMouseTail() and compares each result with the
// report its row expects, or with none for a tail that must be refused. Whether there is a report
// at all is checked first, then the fields one by one, and each failure prints the tail it came
// from.
TEST(SgrMouseTest, DecodesPressesReleasesMovesWheelNotchesAndRefusesWhatIsNoReport) {
  const struct {
    std::string tail;
    // Rows give the fields in declaration order, so a row that stops after the cell leaves wheel
    // at its default 0.
    std::optional<SgrMouseReport> report;
  } cases[] = {
      {"0;5;3M", SgrMouseReport{1, false, false, {4, 2}}},
      {"0;5;3m", SgrMouseReport{1, true, false, {4, 2}}},
      {"2;300;60M", SgrMouseReport{2, false, false, {299, 59}}},
      {"32;6;3M", SgrMouseReport{1, false, true, {5, 2}}},
      {"1;1;1M", SgrMouseReport{0, false, false, {0, 0}}},  // the middle button
      {"64;9;4M", SgrMouseReport{0, false, false, {8, 3}, 1}},
      {"65;9;4M", SgrMouseReport{0, false, false, {8, 3}, -1}},
      {"80;9;4M", SgrMouseReport{0, false, false, {8, 3}, 1}},   // with Ctrl
      {"69;9;4M", SgrMouseReport{0, false, false, {8, 3}, -1}},  // with Shift
      {"66;9;4M", SgrMouseReport{0, false, false, {8, 3}}},      // sideways
      {"67;9;4M", SgrMouseReport{0, false, false, {8, 3}}},
      {"64;9;4m", SgrMouseReport{0, true, false, {8, 3}}},    // no notch ends with m
      {"96;9;4M", SgrMouseReport{0, false, true, {8, 3}}},    // nor moves
      {"128;9;4M", SgrMouseReport{0, false, false, {8, 3}}},  // button 8
      {"4;9;4M", SgrMouseReport{1, false, false, {8, 3}}},    // Shift+click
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
    // The assertion above made both sides agree, so here both are empty and there is nothing to
    // dereference.
    if (!got) continue;
    EXPECT_EQ(got->button, c.report->button) << c.tail;
    EXPECT_EQ(got->release, c.report->release) << c.tail;
    EXPECT_EQ(got->motion, c.report->motion) << c.tail;
    // The cells are one less than in the tail: 300;60 must come back as {299, 59}.
    EXPECT_EQ(got->where, c.report->where) << c.tail;
    EXPECT_EQ(got->wheel, c.report->wheel) << c.tail;
  }
}

}  // namespace
}  // namespace platform
