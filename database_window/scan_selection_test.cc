// SPDX-License-Identifier: GPL-3.0-or-later
// "Scan selection" in the database dialog: the scan dialog it runs modally works on
// this dialog's scan position and the index, and is gone when it ends.
#include <gtest/gtest.h>

#include "database/mode_catalogue.h"
#include "database_window/database_dialog_fixture.h"
#include "platform/toolkit/keys.h"
#include "scan/scan_dialog.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;

class ScanSelectionTest : public DatabaseDialogTest {
 protected:
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    db.ModeCatalogue = BuildModeCatalogue({"AM", "CW", "FAX", "RTTY", "SITOR-B", "UNKNOWN", "USB"});
  }
};

TEST_F(ScanSelectionTest, RunsTheScanDialogOnThisDialogsScanPositionAndDestroysIt) {
  // Given the scan position at 7, marking CW and starting should flag the CW entries
  // and reset the position; Esc ends the dialog, which then no longer exists.
  dialog->scanPosition = 7;
  const int64_t t0 = clock.monotonicMs();
  input.keyAt(t0 + 100, kb::kDown);
  input.keyAt(t0 + 200, kb::kEnter);
  input.keyAt(t0 + 300, toolkit::altCode('S'));
  input.keyAt(t0 + 400, kb::kEsc);
  key(toolkit::altCode('S'));

  EXPECT_EQ(dialog->scanPosition, 0);
  EXPECT_FALSE(scan.ScanActive);
  for (int p = 0; p < db.FrequencyIndex->count(); ++p) {
    const bool cw = TestDatabase::modeAt(p) == "CW";
    EXPECT_EQ(db.FrequencyIndex->itemAt(p)->ScanMark, cw ? 1 : 0) << p;
  }
  for (const auto& view : app->desktop()->subviews()) {
    EXPECT_EQ(dynamic_cast<ScanDialog*>(view.get()), nullptr);
  }
  EXPECT_TRUE(dialog->focused());
  EXPECT_FALSE(screen.find("SCAN SELECTION").has_value());
}

}  // namespace
}  // namespace pr2250
