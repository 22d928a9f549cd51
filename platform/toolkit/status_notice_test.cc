// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a status notice to its room: which pieces give way, and how cuts look.
#include "platform/toolkit/status_notice.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

// Pins down how fitNotice shortens a notice, from full room down to a negative one. One notice
// with all three ways of shrinking is fitted to ever smaller rooms, and a second test covers a
// single piece cut from its left.
TEST(StatusNoticeTest, PiecesGiveWayByRankThenTheRestIsCut) {
  const StatusNotice notice{NoticeTone::kQuiet,
                            {{"HEAD", 0},
                             {" path/to/end", 3, Shrink::kCutLeft},
                             {": reason", 1, Shrink::kCutRight},
                             {" hint", 4},
                             {" more", 4}}};
  struct Case {
    int room;
    const char* text;
  };
  // Whole, the pieces take 4 + 12 + 8 + 5 + 5 = 34 cells. At 23 the path keeps 11 - 1 - 2 = 8
  // characters after the dots; at 15 it would keep none and goes whole. At 6 the reason would keep
  // only two, so it goes too.
  const Case cases[] = {
      {40, "HEAD path/to/end: reason hint more"},
      {34, "HEAD path/to/end: reason hint more"},
      {33, "HEAD path/to/end: reason hint"},
      {29, "HEAD path/to/end: reason hint"},
      {28, "HEAD path/to/end: reason"},
      {23, "HEAD ..h/to/end: reason"},
      {18, "HEAD ..end: reason"},
      {16, "HEAD ..d: reason"},
      {15, "HEAD: reason"},
      {12, "HEAD: reason"},
      {11, "HEAD: reaso"},
      {7, "HEAD: r"},
      {6, "HEAD"},
      {3, "HEA"},
      {0, ""},
      {-5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fitNotice(notice, c.room), c.text) << c.room;
  EXPECT_EQ(notice.text(), "HEAD path/to/end: reason hint more");
}

TEST(StatusNoticeTest, OnePieceCutFromTheLeftKeepsItsEnd) {
  const StatusNotice notice{NoticeTone::kAttention,
                            {{"/dev/serial/by-id/usb-FTDI", 0, Shrink::kCutLeft}}};
  // 26 characters exceed the room by 14, which leaves 26 - 14 - 2 = 10 after the dots.
  EXPECT_EQ(fitNotice(notice, 12), "..d/usb-FTDI");
}

}  // namespace
}  // namespace toolkit
