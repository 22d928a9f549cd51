// SPDX-License-Identifier: GPL-3.0-or-later
// pr2250rc-db delete: every record of each frequency out, the rest byte for byte, a new
// index that matches, --dry-run, and the refusals that leave the files alone.
#include <gtest/gtest.h>

#include "database/frequency_index.h"
#include "dbtool/dbtool_fixture.h"
#include "platform/system/data_folder_lock.h"

namespace pr2250::dbtool {
namespace {

using fixtures::Record;

// Gives each test four records and a matching index. Records 0 and 2 share 7.000.000, and the
// index points to record 0 alone, so deleting by frequency must also find a record that the index
// does not list. Because FREQLIST.NDX is present, no message about a rebuilt index comes before
// the errors, which can be compared whole.
class DeleteTest : public DbToolTest {
 protected:
  void SetUp() override {
    DbToolTest::SetUp();
    writeRecords(kRecords);
    temp.write("FREQLIST.NDX", fixtures::Index({fixtures::Entry(5'000'000, "AM", 0, 1, 0),
                                                fixtures::Entry(7'000'000, "USB", 0, 0, 0),
                                                fixtures::Entry(14'235'670, "RTTY", 0, 3, 1)}));
  }
  // The order gives the record numbers 0 to 3 that the index entries above refer to.
  const std::vector<fixtures::Bytes> kRecords = {
      Record(7'000'000, "USB", 0, "new"), Record(5'000'000, "AM"),
      Record(7'000'000, "CW", 0, "old"), Record(14'235'670, "RTTY", 0, "Sked")};
};

TEST_F(DeleteTest, DeletesEveryRecordOfTheFrequencyAndWritesAMatchingIndex) {
  // A plain number is in kilohertz: 7000 is 7.000.000 Hz.
  const ToolRun r = run({"delete", "7000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "deleted 7.000.000 (2 records)\n");
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), fixtures::Concat({kRecords[1], kRecords[3]}));
  // With records 0 and 2 gone, record 1 becomes 0 and record 3 becomes 1, and the entries must
  // follow.
  EXPECT_EQ(temp.read("FREQLIST.NDX"),
            fixtures::Index({fixtures::Entry(5'000'000, "AM", 0, 0, 0),
                             fixtures::Entry(14'235'670, "RTTY", 0, 1, 1)}))
      << "renumbered, the scan mark kept";
  // A file name in the output of check is taken as a complaint about that file.
  const std::string checked = run({"check"}).out;
  EXPECT_EQ(checked.find("FREQLIST.NDX"), std::string::npos) << checked;
  EXPECT_EQ(checked.find("LISTFREQ.HRD"), std::string::npos) << checked;
}

TEST_F(DeleteTest, SeveralFrequenciesInEitherFormAndADryRunThatWritesNothing) {
  // 14.235.670 and 14235.67 are the same frequency in hertz and in kilohertz, so it is reported
  // once. The lines come in order of frequency, not of the arguments.
  ToolRun r = run({"delete", "--dry-run", "14.235.670", "5000", "14235.67"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "would delete 5.000.000 (1 record)\nwould delete 14.235.670 (1 record)\n");
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), fixtures::Concat(kRecords));
  r = run({"delete", "14.235.670", "5000"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), fixtures::Concat({kRecords[0], kRecords[2]}));
}

TEST_F(DeleteTest, TakesAFrequencyInKilohertzMegahertzOrHertz) {
  for (const char* text :
       {"14235.67kHz", "14235.67KHZ", "14.23567MHz", "14235670Hz", "14235670 hz", "14235.67"}) {
    // The dry run leaves the record in place for the next spelling to find.
    const ToolRun r = run({"delete", "--dry-run", text});
    EXPECT_EQ(r.status, 0) << text << ": " << r.err;
    EXPECT_EQ(r.out, "would delete 14.235.670 (1 record)\n") << text;
  }
}

TEST_F(DeleteTest, AFrequencyAboveTheReceiversRangeIsRefusedInItsOwnUnit) {
  // A frequency in hertz given without its unit reads as kilohertz, far above the range.
  const struct {
    // `err` repeats the value in the unit it was typed in, with the limit of 29.999.990 Hz
    // converted to that unit; a number with no unit is shown as kHz.
    const char* text;
    const char* err;
  } cases[] = {
      {"3500000", "3500000 kHz is above 29999.99 kHz"},
      {"30000kHz", "30000 kHz is above 29999.99 kHz"},
      {"30MHz", "30 MHz is above 29.99999 MHz"},
      {"30000000Hz", "30000000 Hz is above 29999990 Hz"},
      {"99.999.000", "99.999.000 is above 29.999.990"},
  };
  const fixtures::Bytes before = temp.read("LISTFREQ.HRD");
  for (const auto& c : cases) {
    // 7000 is in the database, so the unchanged file at the end shows that one bad value holds
    // back the whole command.
    const ToolRun r = run({"delete", "7000", c.text});
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_EQ(r.err, std::string("pr2250rc-db: ") + c.err + "\n") << c.text;
  }
  // The limit itself passes the range check and gets as far as the lookup.
  EXPECT_EQ(run({"delete", "--dry-run", "29999.99"}).err,
            "pr2250rc-db: 29.999.990 is not in the database\n")
      << "the highest frequency is one";
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), before);
}

TEST_F(DeleteTest, AnUnknownOrMalformedFrequencyOrAFolderInUseDeletesNothing) {
  const fixtures::Bytes before = temp.read("LISTFREQ.HRD");
  // One unknown frequency also keeps the known one from being deleted, but the status is 1, where
  // a malformed one gives 2.
  ToolRun r = run({"delete", "7000", "8000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pr2250rc-db: 8.000.000 is not in the database\n");
  EXPECT_EQ(r.out, "nothing deleted\n");
  // Among these are a last group of two digits, a value finer than one hertz, a unit without a
  // number and text after the unit.
  for (const char* bad : {"7.000.00", "7GHz", "1.2.3.4", "-5", "7000.0001", "kHz", "5Hz5"}) {
    r = run({"delete", bad});
    EXPECT_EQ(r.status, 2) << bad;
  }
  EXPECT_EQ(run({"delete"}).status, 2);
  // The lock is held from here to the end of the test. Taken earlier, it could itself cause the
  // status 2 expected of the malformed values.
  platform::DataFolderLock console;
  ASSERT_TRUE(platform::DataFolderLock::acquire(temp.path(), &console).ok());
  r = run({"delete", "7000"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("is in use"), std::string::npos) << r.err;
  EXPECT_EQ(temp.read("LISTFREQ.HRD"), before);
}

}  // namespace
}  // namespace pr2250::dbtool
