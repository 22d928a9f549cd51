// SPDX-License-Identifier: GPL-3.0-or-later
// The files an import writes, held to the byte by their hashes: the index's order, its
// header (count, limit, delta) and the records for lists in scrambled order, with
// frequencies repeated in the list or already in the database, with --replace, rows that
// round onto one step, a record file repeating a frequency and an index that fills up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dbtool/dbtool_fixture.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Bytes;

// FNV-1a, 64 bits: enough to tell two files apart.
uint64_t hashOf(const Bytes& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// A frequency for row n of a list, scattered over the band so that the list comes in no
// particular order; `salt` gives another set.
int32_t scattered(int n, int salt = 0) {
  return 10 *
         static_cast<int32_t>((static_cast<int64_t>(n) * 7919 + 104729 * salt + 31) % 2'999'999);
}

const char* const kModes[] = {"AM", "CW", "FAX", "NAVTEX", "RTTY", "USB"};

std::string row(int32_t hertz, int n) {
  return std::to_string(hertz) + ',' + kModes[n % 6] + ",Station " + std::to_string(n) + ',' +
         std::to_string(n % 3 == 0) + '\n';
}

// The database before the import: `records` records of scattered(n, 1), the frequency of
// every `repeatEvery`th one repeating its predecessor's, indexed by an index file when
// asked (else the tool rebuilds it).
struct Database {
  int records = 0;
  int repeatEvery = 0;
  bool withIndex = true;
};

struct Case {
  const char* name;
  Database before;
  std::string list;
  std::vector<std::string> options;
  int status;
  uint64_t records;  // hash of LISTFREQ.HRD afterwards
  uint64_t index;    // hash of FREQLIST.NDX afterwards
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string header() { return "frequency_hz,mode,comment,scan\n"; }

std::string scrambledList(int rows, int salt) {
  std::string list = header();
  for (int n = 0; n < rows; ++n) list += row(scattered(n, salt), n);
  return list;
}

// New rows between the present ones, every fifth row a frequency already present, every
// seventh one repeating an earlier row.
std::string interleavedList(int rows) {
  std::string list = header();
  for (int n = 0; n < rows; ++n) {
    const int32_t hertz = n % 5 == 0   ? scattered(n / 5, 1)
                          : n % 7 == 0 ? scattered(n - 1, 2)
                                       : scattered(n, 2);
    list += row(hertz, n);
  }
  return list;
}

// Rows that round onto the same 10 Hz step and rows given twice.
std::string roundingList() {
  std::string list = header();
  for (int n = 0; n < 600; ++n) {
    const int32_t step = scattered(n, 3);
    list += row(step + (n % 2 == 0 ? 4 : -3), n);
    if (n % 4 == 0) list += row(step, n + 1);
  }
  return list;
}

class ImportBytesTest : public DbToolTest, public ::testing::WithParamInterface<Case> {
 protected:
  void writeDatabase(const Database& d) {
    std::vector<Bytes> records;
    std::vector<std::pair<int32_t, int>> firsts;  // frequency, record
    for (int n = 0; n < d.records; ++n) {
      const bool repeat = d.repeatEvery > 0 && n > 0 && n % d.repeatEvery == 0;
      const int32_t hertz = repeat ? scattered(n - 1, 1) : scattered(n, 1);
      records.push_back(fixtures::Record(hertz, kModes[n % 6], 0, "Old " + std::to_string(n)));
      if (!repeat) firsts.emplace_back(hertz, n);
    }
    writeRecords(records);
    if (!d.withIndex) return;
    std::sort(firsts.begin(), firsts.end());
    std::vector<Bytes> entries;
    for (const auto& [hertz, n] : firsts) {
      entries.push_back(
          fixtures::Entry(hertz, kModes[n % 6], 0, static_cast<int16_t>(n), n % 2 == 0));
    }
    const int16_t limit = static_cast<int16_t>(std::max<size_t>(entries.size(), 1000));
    temp.write("FREQLIST.NDX", fixtures::Collection(10051, 31, entries, limit, 200));
  }
};

TEST_P(ImportBytesTest, WritesTheSameBytesAsEver) {
  const Case& c = GetParam();
  writeDatabase(c.before);
  const ToolRun r = importText(c.list, c.options);
  EXPECT_EQ(r.status, c.status) << r.out << r.err.substr(0, 2000);
  EXPECT_EQ(hashOf(temp.read("LISTFREQ.HRD")), c.records)
      << std::hex << "0x" << hashOf(temp.read("LISTFREQ.HRD"));
  EXPECT_EQ(hashOf(temp.read("FREQLIST.NDX")), c.index)
      << std::hex << "0x" << hashOf(temp.read("FREQLIST.NDX"));
}

INSTANTIATE_TEST_SUITE_P(Lists, ImportBytesTest,
                         ::testing::Values(Case{"ScrambledIntoEmpty",
                                                {0, 0, false},
                                                scrambledList(3000, 0),
                                                {},
                                                0,
                                                0xf3c07b703cb5305e,
                                                0x4e45e676c8b7f293},
                                           Case{"ScrambledIntoEmptyWithIndex",
                                                {0, 0, true},
                                                scrambledList(1500, 0),
                                                {},
                                                0,
                                                0x5011b9847d807a13,
                                                0x320f73f44beaac27},
                                           Case{"InterleavedWithPresent",
                                                {800, 0, true},
                                                interleavedList(2500),
                                                {},
                                                0,
                                                0x145c64aa86afece7,
                                                0x0ee315af03abcdb0},
                                           Case{"InterleavedReplacing",
                                                {800, 0, true},
                                                interleavedList(2500),
                                                {"--replace"},
                                                0,
                                                0x36cc5d564d4b82ca,
                                                0x68d75d0612ef595d},
                                           Case{"RoundedAndRepeated",
                                                {300, 0, true},
                                                roundingList(),
                                                {},
                                                0,
                                                0xf585902998300d2e,
                                                0x928cb17223aed4e5},
                                           Case{"RecordFileRepeatsFrequencies",
                                                {900, 4, true},
                                                scrambledList(1200, 5),
                                                {},
                                                0,
                                                0x5f343cfcad74a1ce,
                                                0xd50997d1ee890a4c},
                                           Case{"RebuiltFromRepeatingRecords",
                                                {900, 4, false},
                                                scrambledList(1200, 5),
                                                {},
                                                0,
                                                0x5f343cfcad74a1ce,
                                                0xfc0208608b8f77ac},
                                           Case{"FillsTheIndex",
                                                {16000, 0, true},
                                                scrambledList(700, 6),
                                                {"--skip-bad"},
                                                1,
                                                0xa8cd186aba0c7ddf,
                                                0xa32f43b172496acb},
                                           Case{"FullFromTheStart",
                                                {16380, 0, true},
                                                scrambledList(50, 6),
                                                {"--skip-bad"},
                                                1,
                                                0x2d07a79a9fdd0f3a,
                                                0x025afa0dbe080517}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pr2250::dbtool
