// SPDX-License-Identifier: GPL-3.0-or-later
// The first-run data directory: what is made, what is kept, what is reported.
#include "app/data_dir_init.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>

#include "app/preset_record.h"
#include "database/keyed_collection.h"
#include "database/mode_catalogue.h"
#include "database/object_stream.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250 {
namespace {

using Outcome = InitStep::Outcome;

// The bytes of a TRANSMIS.MOD that holds a mode catalogue.
std::vector<uint8_t> catalogueBytes() {
  // The catalogue is written through the real stream into a directory in memory, so the bytes have
  // the format that the start-up check reads back.
  platform::MemoryDataDir dir;
  const auto catalogue = BuildModeCatalogue({"AM", "CW", "FAX", "RTTY", "UNKNOWN", "USB", "LSB"});
  ObjectStream out(dir, kModeCatalogueFileName, ObjectStream::Mode::kCreate);
  out.putObject(catalogue.get());
  out.close();
  return dir.contents(kModeCatalogueFileName);
}

const std::vector<uint8_t> kCatalogue = catalogueBytes();

TEST(DataDirInit, EmptyDirectoryGetsAllThreeFiles) {
  platform::MemoryDataDir dir;
  const std::vector<InitStep> steps = InitDataDirectory(dir, kCatalogue);
  ASSERT_EQ(steps.size(), 3u);
  for (const InitStep& step : steps) EXPECT_EQ(step.outcome, Outcome::kMade) << step.name;
  EXPECT_EQ(dir.contents("TRANSMIS.MOD"), kCatalogue);
  // Existence is checked apart from the contents, since an empty result alone would not show that
  // the file was made.
  EXPECT_TRUE(dir.exists("LISTFREQ.HRD"));
  EXPECT_TRUE(dir.contents("LISTFREQ.HRD").empty());
  const std::array<uint8_t, PresetRecord::kSize> presets = PresetRecord{}.encode();
  EXPECT_EQ(dir.contents("Plessey.SYS"), std::vector<uint8_t>(presets.begin(), presets.end()));
  // What a first run makes must also pass the start-up check, the empty record file included.
  EXPECT_TRUE(VitalFileProblems(dir).empty());
}

TEST(DataDirInit, FileUnderAnotherCaseIsKeptUntouched) {
  platform::MemoryDataDir dir;
  // Two bytes are too few for presets, yet the file is kept: making files looks only at whether a
  // name exists, not at what it holds.
  dir.put("plessey.sys", {9, 9});
  const std::vector<InitStep> steps = InitDataDirectory(dir, kCatalogue);
  EXPECT_EQ(steps[2].outcome, Outcome::kKept);
  EXPECT_EQ(dir.contents("plessey.sys"), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(steps[0].outcome, Outcome::kMade);
  EXPECT_EQ(steps[1].outcome, Outcome::kMade);
}

TEST(DataDirInit, FailureIsReportedPerFile) {
  platform::MemoryDataDir base;
  platform::FaultyDataDir dir(&base);
  // Only the second of the three files fails to be created. The third must still be made, which
  // shows that one failure does not end the run.
  dir.failOn(platform::FileOp::kCreate, ENOSPC, "LISTFREQ.HRD");
  const std::vector<InitStep> steps = InitDataDirectory(dir, kCatalogue);
  EXPECT_EQ(steps[0].outcome, Outcome::kMade);
  EXPECT_EQ(steps[1].outcome, Outcome::kFailed);
  EXPECT_EQ(steps[1].error, ENOSPC);
  EXPECT_EQ(steps[2].outcome, Outcome::kMade);
}

TEST(DataDirInit, ProblemsNameEachMissingOrReadOnlyVitalFile) {
  platform::MemoryDataDir dir;
  dir.put("TRANSMIS.MOD", kCatalogue);
  // This file is also too short, but the expected reason is the failed open: contents are judged
  // only once a file opens for reading and writing.
  dir.put("Plessey.SYS", {1}, /*readOnly=*/true);
  EXPECT_EQ(VitalFileProblems(dir),
            (std::vector<std::string>{"LISTFREQ.HRD (No such file or directory)",
                                      "Plessey.SYS (Permission denied)"}));
}

// Given vital files that open but hold too little, should name each with what is wrong.
TEST(DataDirInit, ProblemsNameAShortPresetsFileAndACatalogueThatIsNone) {
  // The first case has an empty catalogue and 7 bytes of presets, the second a real catalogue cut
  // after 12 bytes and no presets at all. Problems come in the order of the vital files, catalogue
  // before presets.
  for (const auto& [catalogue, presets, problems] : {
           std::tuple{std::vector<uint8_t>{}, std::vector<uint8_t>(7, 0),
                      std::vector<std::string>{"TRANSMIS.MOD (not a readable mode catalogue)",
                                               "Plessey.SYS (7 bytes, fewer than 18)"}},
           std::tuple{std::vector<uint8_t>(kCatalogue.begin(), kCatalogue.begin() + 12),
                      std::vector<uint8_t>{},
                      std::vector<std::string>{"TRANSMIS.MOD (not a readable mode catalogue)",
                                               "Plessey.SYS (0 bytes, fewer than 18)"}},
       }) {
    platform::MemoryDataDir dir;
    dir.put("TRANSMIS.MOD", catalogue);
    // Empty on purpose: neither list of expected problems names it, so an empty record file must
    // pass.
    dir.put("LISTFREQ.HRD", {});
    dir.put("Plessey.SYS", presets);
    EXPECT_EQ(VitalFileProblems(dir), problems);
  }
}

}  // namespace
}  // namespace pr2250
