// The first-run data directory: what is made, what is kept, what is reported.
#include "app/data_dir_init.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/preset_record.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250 {
namespace {

using Outcome = InitStep::Outcome;

const std::vector<uint8_t> kCatalogue = {0x01, 0x02, 0x03};

TEST(DataDirInit, EmptyDirectoryGetsAllThreeFiles) {
  platform::MemoryDataDir dir;
  const std::vector<InitStep> steps = InitDataDirectory(dir, kCatalogue);
  ASSERT_EQ(steps.size(), 3u);
  for (const InitStep& step : steps) EXPECT_EQ(step.outcome, Outcome::kMade) << step.name;
  EXPECT_EQ(dir.contents("TRANSMIS.MOD"), kCatalogue);
  EXPECT_TRUE(dir.exists("LISTFREQ.HRD"));
  EXPECT_TRUE(dir.contents("LISTFREQ.HRD").empty());
  const std::array<uint8_t, PresetRecord::kSize> presets = PresetRecord{}.encode();
  EXPECT_EQ(dir.contents("Plessey.SYS"), std::vector<uint8_t>(presets.begin(), presets.end()));
  EXPECT_TRUE(VitalFileProblems(dir).empty());
}

TEST(DataDirInit, FileUnderAnotherCaseIsKeptUntouched) {
  platform::MemoryDataDir dir;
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
  dir.put("Plessey.SYS", {1}, /*readOnly=*/true);
  EXPECT_EQ(VitalFileProblems(dir),
            (std::vector<std::string>{"LISTFREQ.HRD (No such file or directory)",
                                      "Plessey.SYS (Permission denied)"}));
}

}  // namespace
}  // namespace pr2250
