// SPDX-License-Identifier: GPL-3.0-or-later
// The mode-catalogue tool on a TRANSMIS.MOD whose names hold terminal controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/console.h"

namespace e2e {
namespace {

// Runs the mode-catalogue tool as a child process on files in a temporary folder and checks its
// exit status and its output, in which runProcess joins standard output and standard error. The
// first two tests pass control bytes in through a catalogue and through a text list and expect
// them back as visible escapes. The last one lists a catalogue marked read-only.
TEST(ModeCatalogueToolTest, ListShowsControlBytesInNamesAsEscapes) {
  // The first item's name (length byte at 10) becomes a title change ended by a bell.
  std::vector<unsigned char> catalogue = shippedModeCatalogue();
  const std::string hostile = "\x1b]2;pwned\x07";
  catalogue[10] = static_cast<unsigned char>(hostile.size());
  // The ten bytes land on offsets 11 to 20 in place, so the file keeps its size and later bytes
  // their offsets.
  std::copy(hostile.begin(), hostile.end(), catalogue.begin() + 11);
  TempDir dir;
  dir.write("TRANSMIS.MOD", catalogue);

  const ProcessResult listed =
      runProcess({PR2250RC_MODE_CATALOGUE, "list", dir.file("TRANSMIS.MOD")});
  EXPECT_NE(listed.output.find("\\x1B]2;pwned\\x07"), std::string::npos) << listed.output;
  EXPECT_TRUE(std::none_of(listed.output.begin(), listed.output.end(), [](char c) {
    // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20 without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\n') || byte == 0x7F;
  })) << listed.output;
}

TEST(ModeCatalogueToolTest, WriteQuotesANameWithControlBytesAsEscapes) {
  TempDir dir;
  const std::string list = "UNKNOWN\nUSB\nLSB\nAM\nCW\nFSK\nBAD\x1b[2J\n";
  dir.write("modes.txt", std::vector<unsigned char>(list.begin(), list.end()));
  const ProcessResult written =
      runProcess({PR2250RC_MODE_CATALOGUE, "write", dir.file("modes.txt"), dir.file("OUT.MOD")});
  EXPECT_EQ(written.status, 1);
  EXPECT_NE(written.output.find("\"BAD\\x1B[2J\""), std::string::npos) << written.output;
  EXPECT_EQ(written.output.find('\x1b'), std::string::npos);
}

TEST(ModeCatalogueToolTest, ListReadsAReadOnlyCatalogue) {
  TempDir dir;
  dir.write("TRANSMIS.MOD", shippedModeCatalogue());
  dir.makeReadOnly("TRANSMIS.MOD");
  const ProcessResult listed =
      runProcess({PR2250RC_MODE_CATALOGUE, "list", dir.file("TRANSMIS.MOD")});
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("UNKNOWN"), std::string::npos) << listed.output;
  EXPECT_EQ(dir.read("TRANSMIS.MOD"), shippedModeCatalogue());
}

}  // namespace
}  // namespace e2e
