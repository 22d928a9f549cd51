// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up cases of the data files, end to end: which files stop the console with
// the vital-file box, and what the index and the presets look like on disk around a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/console.h"

namespace e2e {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr size_t kRecordSize = 121;
constexpr size_t kEmptyIndexSize = 11;
constexpr size_t kIndexEntrySize = 31;

// One LISTFREQ.HRD record: mode name at 0 (length byte, text), frequency at 105.
Bytes record(const std::string& mode, int32_t hertz) {
  Bytes r(kRecordSize, 0);
  r[0] = static_cast<unsigned char>(mode.size());
  std::copy(mode.begin(), mode.end(), r.begin() + 1);
  for (int i = 0; i < 4; ++i) r[105 + i] = static_cast<unsigned char>(hertz >> (8 * i));
  return r;
}

// Three records, two of them on the same frequency: an index of two entries.
Bytes threeRecordFile() {
  Bytes file;
  for (const Bytes& r :
       {record("USB", 5'505'000), record("FAX", 7'880'000), record("CW", 5'505'000)}) {
    file.insert(file.end(), r.begin(), r.end());
  }
  return file;
}

// An empty stream collection of type 10051 (the index's), not the catalogue's 10052.
const Bytes kEmptyIndexStream = {0x43, 0x27, 0x1F, 0x00, 0x00, 0x00, 0xE8, 0x03, 0xC8, 0x00, 0x00};

void runToTheVitalFileBox(Console& console) {
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Vital file missing.")) << tmux.screenText();
  EXPECT_NE(tmux.screenText().find("Fatal Error"), std::string::npos);
  EXPECT_EQ(tmux.screenText().find("REMOTE CONTROL"), std::string::npos) << "the panel was built";
  tmux.sendKeys({"Enter"});
  // capture-pane drops the trailing blank of the line.
  ASSERT_TRUE(tmux.waitFor("Cannot run the program  -- vital file missing --"))
      << tmux.screenText();
  EXPECT_EQ(tmux.waitForExit(), 1);
}

// Starts the console, checks it came up without a message, and leaves it with Alt+X.
void runNormally(Console& console, const std::function<void()>& whileRunning = {}) {
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("Alt-X Exit")) << tmux.screenText();
  ASSERT_TRUE(tmux.waitFor("10.000.000")) << tmux.screenText();
  EXPECT_EQ(tmux.screenText().find("Vital file missing."), std::string::npos);
  if (whileRunning) whileRunning();
  tmux.sendKeys({"M-x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

struct FatalCase {
  const char* name;
  std::function<void(TempDir&)> spoil;
  bool indexWritten;  // the shutdown still writes the index it rebuilt
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

class VitalFileTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(VitalFileTest, StopsWithTheBoxAndTheConsoleLine) {
  Console console;
  console.dir().write("LISTFREQ.HRD", threeRecordFile());
  GetParam().spoil(console.dir());
  const Bytes catalogueBefore = console.dir().read("TRANSMIS.MOD");
  ASSERT_NO_FATAL_FAILURE(runToTheVitalFileBox(console));
  // The other files were read and are written back; the catalogue never is.
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
  EXPECT_EQ(console.dir().read("TRANSMIS.MOD"), catalogueBefore);
  EXPECT_EQ(console.dir().exists("FREQLIST.NDX"), GetParam().indexWritten);
  if (GetParam().indexWritten) {
    EXPECT_EQ(console.dir().read("FREQLIST.NDX").size(), kEmptyIndexSize + 2 * kIndexEntrySize);
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, VitalFileTest,
    ::testing::Values(
        // Without a record file there is no index to write, and none is left behind.
        FatalCase{"ListfreqMissing",
                  [](TempDir& d) { std::remove(d.file("LISTFREQ.HRD").c_str()); }, false},
        FatalCase{"ListfreqReadOnly",
                  [](TempDir& d) {
                    std::filesystem::permissions(d.file("LISTFREQ.HRD"),
                                                 std::filesystem::perms(0444));
                  },
                  false},
        FatalCase{"TransmisMissing",
                  [](TempDir& d) { std::remove(d.file("TRANSMIS.MOD").c_str()); }, true},
        // Opened for reading and writing, a read-only catalogue counts as unreadable.
        FatalCase{"TransmisReadOnly",
                  [](TempDir& d) {
                    std::filesystem::permissions(d.file("TRANSMIS.MOD"),
                                                 std::filesystem::perms(0444));
                  },
                  true},
        FatalCase{"TransmisForeign", [](TempDir& d) { d.write("TRANSMIS.MOD", kEmptyIndexStream); },
                  true},
        FatalCase{"TransmisUnknownType",
                  [](TempDir& d) {
                    Bytes b = d.read("TRANSMIS.MOD");
                    b[0] = 0x34;
                    b[1] = 0x12;
                    d.write("TRANSMIS.MOD", b);
                  },
                  true},
        FatalCase{"TransmisShort",
                  [](TempDir& d) {
                    Bytes b = d.read("TRANSMIS.MOD");
                    b.resize(b.size() / 2);
                    d.write("TRANSMIS.MOD", b);
                  },
                  true}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

struct IndexCase {
  const char* name;
  std::function<void(TempDir&)> prepare;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }

class UnreadableIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(UnreadableIndexTest, IsRebuiltSilentlyAndWrittenAtExit) {
  // Should start without a message and leave one entry per distinct frequency
  // (11 + 31 * n bytes).
  Console console;
  console.dir().write("LISTFREQ.HRD", threeRecordFile());
  GetParam().prepare(console.dir());
  ASSERT_NO_FATAL_FAILURE(runNormally(console));
  const Bytes index = console.dir().read("FREQLIST.NDX");
  ASSERT_EQ(index.size(), kEmptyIndexSize + 2 * kIndexEntrySize);
  // Type 10051, item size 31, count 2.
  EXPECT_EQ(Bytes(index.begin(), index.begin() + 6), (Bytes{0x43, 0x27, 0x1F, 0x00, 0x02, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, UnreadableIndexTest,
    ::testing::Values(IndexCase{"Absent", [](TempDir&) {}},
                      IndexCase{"Short",
                                [](TempDir& d) {
                                  d.write("FREQLIST.NDX", {0x43, 0x27, 0x1F, 0x00, 0x02});
                                }}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return info.param.name; });

TEST(StartupFilesTest, EmptyRecordFileGivesTheEmptyIndex) {
  Console console;
  ASSERT_NO_FATAL_FAILURE(runNormally(console));
  EXPECT_EQ(console.dir().read("FREQLIST.NDX").size(), kEmptyIndexSize);
}

TEST(StartupFilesTest, PresentIndexIsGoneWhileRunningAndBackUnchangedAfterExit) {
  Console console;
  console.dir().write("LISTFREQ.HRD", threeRecordFile());
  ASSERT_NO_FATAL_FAILURE(runNormally(console));
  const Bytes written = console.dir().read("FREQLIST.NDX");
  ASSERT_EQ(written.size(), kEmptyIndexSize + 2 * kIndexEntrySize);

  ASSERT_NO_FATAL_FAILURE(
      runNormally(console, [&] { EXPECT_FALSE(console.dir().exists("FREQLIST.NDX")); }));
  EXPECT_EQ(console.dir().read("FREQLIST.NDX"), written);
}

TEST(StartupFilesTest, IndexThatDoesNotMatchTheRecordFileIsRebuilt) {
  // Given an index of two entries and a record file restored to its first record only,
  // should start normally and leave the index of that one record.
  Console console;
  console.dir().write("LISTFREQ.HRD", threeRecordFile());
  ASSERT_NO_FATAL_FAILURE(runNormally(console));
  ASSERT_EQ(console.dir().read("FREQLIST.NDX").size(), kEmptyIndexSize + 2 * kIndexEntrySize);
  Bytes records = console.dir().read("LISTFREQ.HRD");
  records.resize(kRecordSize);
  console.dir().write("LISTFREQ.HRD", records);

  ASSERT_NO_FATAL_FAILURE(runNormally(console));
  const Bytes index = console.dir().read("FREQLIST.NDX");
  ASSERT_EQ(index.size(), kEmptyIndexSize + kIndexEntrySize);
  // The one entry, keyed 5,505,000 Hz.
  EXPECT_EQ(Bytes(index.begin() + 10, index.begin() + 14), (Bytes{0xE8, 0xFF, 0x53, 0x00}));
}

TEST(StartupFilesTest, LongPresetsFileIsAcceptedAndWrittenBackAtEighteenBytes) {
  Console console;
  Bytes presets = presetsFile(63, 0);
  presets.push_back(0xAA);
  presets.push_back(0x55);
  console.dir().write("Plessey.SYS", presets);
  ASSERT_NO_FATAL_FAILURE(runNormally(console));
  EXPECT_EQ(console.dir().read("Plessey.SYS"), presetsFile(63, 0));
}

}  // namespace
}  // namespace e2e
