// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings' names: UTC stamp, hertz, mode made safe for a file name; and read back.
#include "recording/recording_name.h"

#include <gtest/gtest.h>

namespace pr2250 {
namespace {

// Checks the names in both directions: the table's rows are written and then read back, and a list
// of near misses must be refused.
constexpr std::time_t k20270104T031502Z = 1799032502;

TEST(RecordingName, NamesByUtcStartHertzAndMode) {
  struct Case {
    std::time_t start;
    int64_t hertz;
    std::string mode;
    std::string name;
  };
  // Blanks at the end of a mode vanish while one inside becomes '-'. Dots are printable and stay,
  // so ".." runs into the suffix as "...flac".
  for (const Case& c : std::vector<Case>{
           {k20270104T031502Z, 14235670, "USB", "20270104T031502Z_14235670_USB.flac"},
           {0, 10000, "AM", "19700101T000000Z_10000_AM.flac"},
           {k20270104T031502Z, 8000000, "FAX 120", "20270104T031502Z_8000000_FAX-120.flac"},
           {k20270104T031502Z, 8000000, "RTTY 50/170", "20270104T031502Z_8000000_RTTY-50-170.flac"},
           {k20270104T031502Z, 8000000, "CW    ", "20270104T031502Z_8000000_CW.flac"},
           {k20270104T031502Z, 8000000, "", "20270104T031502Z_8000000_-.flac"},
           {k20270104T031502Z, 8000000, "A\tB\x82", "20270104T031502Z_8000000_A-B-.flac"},
           {k20270104T031502Z, 8000000, "..", "20270104T031502Z_8000000_...flac"},
       }) {
    EXPECT_EQ(recordingFileName(c.start, c.hertz, c.mode), c.name);
    // Only the start is compared, since the replaced bytes of a mode cannot be recovered.
    EXPECT_EQ(recordingStart(c.name), c.start) << c.name;
  }
}

TEST(RecordingName, TellsOtherFilesApart) {
  // The last name has 23 characters, one fewer than the shortest form, 16 + 3 + 5 = 24.
  for (const char* name : {"notes.txt", "20270104T031502Z_14235670_USB.wav",
                           "20270104T031502Z__USB.flac", "2027010XT031502Z_1_USB.flac",
                           "20270104T031502_1_USB.flac", ".flac", "20270104T031502Z_1.flac"}) {
    EXPECT_FALSE(recordingStart(name)) << name;
  }
}

}  // namespace
}  // namespace pr2250
