// SPDX-License-Identifier: GPL-3.0-or-later
// Export to our CSV and import into a new directory gives the same records byte for
// byte, for every field's edge values; only bytes after a text may differ, and only
// where the new record holds zeros.
#include <gtest/gtest.h>

#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// A record with every panel word set.
Bytes record(int32_t frequency, const std::string& mode, uint16_t flags, const std::string& comment,
             uint16_t receiverMode, uint16_t filter, uint16_t agc, int32_t bfo) {
  Bytes r = fixtures::Record(frequency, mode, flags, comment);
  fixtures::put32(r.data() + 109, bfo);
  fixtures::put16(r.data() + 113, receiverMode);
  fixtures::put16(r.data() + 115, filter);
  fixtures::put16(r.data() + 117, agc);
  return r;
}

std::string highBytes(int from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(from + i));
  return s;
}

class RoundTripTest : public DbToolTest {};

TEST_F(RoundTripTest, CsvExportImportsIntoTheSameRecords) {
  const std::string highMode = "\x80\x8E\x99\xE1\xFF";
  writeCatalogue(temp, {"AM", "CW", "UNKNOWN", "USB", "\x7F\x01MODE", highMode, "FAX"});
  // An 80-byte comment with CR LF, quotes, commas and bytes 0x80..0xFF.
  const std::string full = "Line \"one\", here\r\n" + highBytes(0x80, 62);
  ASSERT_EQ(full.size(), 80u);
  Bytes stale = record(20000, "AM", 0, "", 0, 0, 0, 0);
  stale[10] = 0x55;  // a stale byte after the mode text
  // In frequency order, so that the record numbers survive.
  writeRecords({
      record(0, "USB", 0, "", 0, 0, 0, 0),
      record(10, highMode, 1, full, 5, 3, 2, 255),
      record(1000, "\x7F\x01MODE", 0xFFFF, highBytes(0xC0, 64), 9, 4, 3, 7),
      stale,
      record(14235670, "CW", 2, "lone \r and \n and \x01\x1B\x7F", 4, 1, 1, 128),
      record(29999990, "FAX", 0, std::string(80, ' '), 0xFFFF, 0xFFFF, 0xFFFF, -1),
  });
  temp.write("FREQLIST.NDX",
             fixtures::Index(
                 {fixtures::Entry(0, "USB", 0, 0, 0), fixtures::Entry(10, highMode, 1, 1, 1),
                  fixtures::Entry(1000, "\x7F\x01MODE", 0xFFFF, 2, 0),
                  fixtures::Entry(20000, "AM", 0, 3, 7), fixtures::Entry(14235670, "CW", 2, 4, 0),
                  fixtures::Entry(29999990, "FAX", 0, 5, 0)}));

  const ToolRun exported = run({"export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  platform::TempDir other;
  writeCatalogue(other, {"AM", "CW", "UNKNOWN", "USB", "\x7F\x01MODE", highMode, "FAX"});
  other.write("list.csv", Bytes(exported.out.begin(), exported.out.end()));
  const ToolRun imported = runIn(other, {"import", other.file("list.csv")});
  ASSERT_EQ(imported.status, 0) << imported.err << exported.out;
  EXPECT_EQ(imported.out, "added 6, replaced 0, unchanged 0, refused 0\n");

  const Bytes before = temp.read("LISTFREQ.HRD");
  const Bytes after = other.read("LISTFREQ.HRD");
  ASSERT_EQ(after.size(), before.size());
  for (size_t n = 0; n < before.size() / 121; ++n) {
    for (size_t i = 0; i < 121; ++i) {
      const size_t at = 121 * n + i;
      const bool afterModeText = i >= 1u + before[121 * n] && i < 21;
      if (afterModeText && after[at] == 0) continue;
      EXPECT_EQ(after[at], before[at]) << "record " << n << " byte " << i;
    }
  }
  // The scan marks and class flags come along into the new index.
  const Bytes index = other.read("FREQLIST.NDX");
  ASSERT_EQ(index.size(), 11u + 6 * 31);
  EXPECT_EQ(index[10 + 31 * 1 + 29], 1);
  EXPECT_EQ(index[10 + 31 * 3 + 29], 7);
  EXPECT_EQ(index[10 + 31 * 2 + 25], 0xFF);
}

}  // namespace
}  // namespace pr2250::dbtool
