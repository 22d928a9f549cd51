// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting end to end: Del in the list and Yes, the exit, a start with the index removed
// (so rebuilt from the records) that no longer shows the frequency while the other records
// are byte for byte as they were; and pr2250rc-db delete, refused while a console runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"

namespace e2e {
namespace {

using pr2250::fixtures::Record;

// Stored out of frequency order, with 14,235,670 Hz held twice, in records 1 and 3, so deleting
// that frequency has to take out two records that are not neighbours.
const std::vector<pr2250::fixtures::Bytes> kRecords = {
    Record(3'000'000, "AM", 0, "first"), Record(14'235'670, "USB", 0, "Sked"),
    Record(6'000'000, "CW"), Record(14'235'670, "RTTY", 0, "an older duplicate"),
    Record(9'000'000, "FAX", 0, "last")};

TEST(DeleteTest, DelInTheListTakesTheFrequencyOutForGood) {
  Console console;
  console.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(kRecords));
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("14.235.670  USB")) << tmux.screenText();
  // End reaches 14.235.670 because it is the highest frequency, though it is stored as record 1;
  // the question names that record's mode and comment.
  tmux.sendKeys({"End", "Delete"});
  ASSERT_TRUE(tmux.waitFor("Delete 14.235.670 USB Sked?")) << tmux.screenText();
  tmux.sendKeys({"y"});
  ASSERT_TRUE(tmux.waitForGone("14.235.670")) << tmux.screenText();
  tmux.sendKeys({"M-x"});
  ASSERT_EQ(tmux.waitForExit(), 0);
  // One Yes removes records 1 and 3 alike; the other three close up in their stored order.
  EXPECT_EQ(console.dir().read("LISTFREQ.HRD"),
            pr2250::fixtures::Concat({kRecords[0], kRecords[2], kRecords[4]}));

  // Without the index the next start has only the records to build its list from, so a duplicate
  // left in the file would show again.
  std::remove(console.dir().file("FREQLIST.NDX").c_str());
  TmuxSession& next = console.start();
  // Waiting for the highest remaining entry first keeps the search below from passing on a list
  // not yet drawn.
  ASSERT_TRUE(next.waitFor(" 9.000.000  FAX")) << next.screenText();
  EXPECT_EQ(next.screenText().find("14.235.670"), std::string::npos) << "no duplicate came back";
  next.sendKeys({"M-x"});
  EXPECT_EQ(next.waitForExit(), 0);
}

TEST(DeleteTest, TheToolDeletesOnceNoConsoleHoldsTheFolder) {
  Console console;
  console.dir().write("LISTFREQ.HRD", pr2250::fixtures::Concat(kRecords));
  TmuxSession& tmux = console.start();
  ASSERT_TRUE(tmux.waitFor("14.235.670  USB")) << tmux.screenText();
  // The frequencies are given in kHz, the higher one first: 14235.67 is 14,235,670 Hz and 3000 is
  // 3,000,000 Hz.
  const std::vector<std::string> del = {PR2250RC_DB_BINARY, "-C",       console.dir().path(),
                                        "delete",           "14235.67", "3000"};
  const ProcessResult refused = runProcess(del);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.output.find("is in use by pr2250rc"), std::string::npos) << refused.output;
  tmux.sendKeys({"M-x"});
  ASSERT_EQ(tmux.waitForExit(), 0);

  std::vector<std::string> dryRun = del;
  // Position 4 is just after "delete", ahead of the frequencies.
  dryRun.insert(dryRun.begin() + 4, "--dry-run");
  // The report runs in ascending order, not argument order, and counts both records of the
  // duplicate.
  EXPECT_EQ(runProcess(dryRun).output,
            "would delete 3.000.000 (1 record)\nwould delete 14.235.670 (2 records)\n");
  const ProcessResult done = runProcess(del);
  EXPECT_EQ(done.status, 0) << done.output;
  EXPECT_EQ(console.dir().read("LISTFREQ.HRD"),
            pr2250::fixtures::Concat({kRecords[2], kRecords[4]}));
  // Here the index is not removed first, unlike in the test above.
  TmuxSession& next = console.start();
  ASSERT_TRUE(next.waitFor(" 6.000.000  CW")) << next.screenText();
  EXPECT_EQ(next.screenText().find("14.235.670"), std::string::npos);
  next.sendKeys({"M-x"});
  EXPECT_EQ(next.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
