// SPDX-License-Identifier: GPL-3.0-or-later
// The SCAN SELECTION dialog run modally on a headless screen with a fake clock and the
// real clock gadget's tick: its layout, the flagging of entries, and the scan's states
// driven by keys and ticks, each run read back as a log of timer changes and steps.
#include "scan/scan_dialog.h"

#include <gtest/gtest.h>

#include "scan/mark_entries.h"
#include "scan/scan_fixture.h"

namespace pr2250 {
namespace {

namespace kb = toolkit::kb;
using toolkit::Point;

const std::vector<std::string> kModes = {"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"};
constexpr int kUsb = 6;  // catalogue position of USB, the last mode
const uint16_t kAltS = toolkit::altCode('S');
const uint16_t kAltC = toolkit::altCode('C');
const uint16_t kAltE = toolkit::altCode('E');

TEST(FlagEntriesTest, FlagsExactlyTheEntriesOfMarkedModes) {
  const auto modes = BuildModeCatalogue({"AM", "CW", "US", "USB", "USB2", "UNKNOWN", "ZZ"});
  // Catalogue order: AM CW UNKNOWN US USB USB2 ZZ.
  struct Case {
    const char* what;
    std::vector<int> marked;
    std::vector<uint16_t> flags;
  };
  const std::vector<TestEntry> entries = {{1000, "AM", 1}, {2000, "USB", 0}, {3000, "US", 1},
                                          {4000, "ZZ", 0}, {5000, "usb", 1}, {6000, "USB ", 1},
                                          {7000, "", 1}};
  const Case cases[] = {
      {"the first mode of the catalogue", {0}, {1, 0, 0, 0, 0, 0, 0}},
      {"the last mode of the catalogue", {6}, {0, 0, 0, 1, 0, 0, 0}},
      {"a name is matched whole, not as a prefix", {4}, {0, 1, 0, 0, 0, 0, 0}},
      {"two modes", {0, 3}, {1, 0, 1, 0, 0, 0, 0}},
      {"no mode marked clears every flag", {}, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto index = MakeIndex(entries);
    for (int i = 0; i < modes->count(); ++i) {
      uint8_t* item = modes->itemAt(i);
      ModeItem m = ModeItem::decodeFrom(item);
      m.Selected = std::count(c.marked.begin(), c.marked.end(), i) ? 1 : 0;
      m.encodeInto(item);
    }
    const bool any = std::count(c.flags.begin(), c.flags.end(), 1) > 0;
    EXPECT_EQ(FlagEntriesOfMarkedModes(index.get(), modes.get()), any);
    EXPECT_EQ(ScanMarks(*index), c.flags);
  }
  auto empty = MakeIndex({});
  EXPECT_FALSE(FlagEntriesOfMarkedModes(empty.get(), modes.get()));
  EXPECT_FALSE(FlagEntriesOfMarkedModes(nullptr, modes.get()));
}

class ScanDialogTest : public ::testing::Test {
 protected:
  // The dialog's frame on the screen: desktop 28,5 under the menu bar row.
  static constexpr Point kDialogAt{28, 6};

  void SetUp() override {
    db.ModeCatalogue = BuildModeCatalogue(kModes);
    db.FrequencyIndex = MakeIndex(
        {{7'000'000, "USB", 1}, {8'000'000, "AM", 1}, {9'000'000, "USB"}, {10'000'000, "CW", 1}});
    app = std::make_unique<ScanTestApp>(toolkit::Environment{screen, script, clock}, log);
    database.scanPosition = 7;
  }
  void TearDown() override { app.reset(); }

  // Builds the dialog as the database dialog does and runs it until it ends.
  uint16_t runDialog() {
    auto d = std::make_unique<ScanDialog>(toolkit::Rect{28, 5, 53, 23}, "SCAN SELECTION", db,
                                          database.scanPosition, scan, database, *app);
    dialog = d.get();
    const uint16_t ended = app->desktop()->execView(d);
    dialog = nullptr;
    return ended;
  }
  // Marks USB at `ms`: PgDn to the last mode, Enter.
  void markUsbAt(int64_t ms) {
    script.keyAt(ms, kb::kPgDn);
    script.keyAt(ms + 10, kb::kEnter);
  }
  bool visible() const { return dialog->getState(toolkit::sfVisible); }
  bool shows(const std::string& text) const { return screen.find(text).has_value(); }

  platform::FakeClock clock;
  toolkit::HeadlessScreen screen;
  TimedScript script{clock};
  ScanLog log;
  StepRecorder database{clock, log};
  ScanState scan;
  OpenDatabase db;
  std::unique_ptr<ScanTestApp> app;
  ScanDialog* dialog = nullptr;
};

TEST_F(ScanDialogTest, LayoutFocusAndFields) {
  script.doAt(1, [&] {
    // No close icon: the frame's top row holds only the title.
    EXPECT_EQ(screen.text(kDialogAt.x, kDialogAt.y, 25),
              "\xC9\xCD\xCD\xCD SCAN SELECTION \xCD\xCD\xCD\xCD\xBB");
    const std::pair<int, const char*> rows[] = {
        {1, "  AM                   "},     {7, "  USB                  "},
        {9, " Dwell-time  1   s.    "},     {11, "  Start scan sequence \xDC"},
        {13, "  Clear all selected  \xDC"}, {15, "         Exit         \xDC"},
    };
    for (const auto& [row, text] : rows) {
      EXPECT_EQ(screen.text(kDialogAt.x + 1, kDialogAt.y + row, 23), text) << "row " << row;
    }
    EXPECT_EQ(screen.attrAt(kDialogAt.x + 2, kDialogAt.y + 1), ModeMarkList::kCursorAttr);
    EXPECT_TRUE(dialog->markList()->focused());
    EXPECT_EQ(dialog->dwellTime(), 1);
    EXPECT_FALSE(dialog->forward());
    EXPECT_FALSE(dialog->anyFound());
  });
  script.keyAt(10, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer off"}));
}

TEST_F(ScanDialogTest, OpensWithTheDwellTimeItLastClosedWith) {
  // Given a dialog closed with 3 s in its field (never started), should open the next
  // time with 3 s shown and taken at the start.
  script.keyAt(10, kb::kTab);
  script.keyAt(20, kb::kUp);
  script.keyAt(30, kb::kUp);
  script.keyAt(40, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(scan.lastDwellTime, 3);
  script.doAt(100, [&] {
    EXPECT_EQ(screen.text(kDialogAt.x + 1, kDialogAt.y + 9, 23), " Dwell-time  3   s.    ");
    EXPECT_EQ(dialog->dwellTime(), 3);
  });
  script.keyAt(200, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
}

TEST_F(ScanDialogTest, RunsPausesResumesReversesAndStops) {
  // Given USB marked and a start, should step forward from position 0 once a second,
  // backward after Up, stop ticking while paused, resume with the new dwell time in the
  // same direction, turn forward again after Down, and end hidden on Esc.
  markUsbAt(100);
  script.keyAt(300, kAltS);
  script.doAt(400, [&] {
    EXPECT_FALSE(visible());
    EXPECT_TRUE(scan.ScanActive);
    EXPECT_TRUE(dialog->forward());
    EXPECT_TRUE(dialog->anyFound());
    EXPECT_EQ(ScanMarks(*db.FrequencyIndex), (std::vector<uint16_t>{1, 0, 1, 0}));
  });
  script.keyAt(2500, kb::kUp);
  script.keyAt(3500, kb::kSpace);
  script.doAt(3600, [&] {
    EXPECT_TRUE(visible());
    EXPECT_TRUE(scan.ScanActive);
    EXPECT_TRUE(shows("SCAN SELECTION"));
  });
  script.keyAt(4000, kb::kTab);
  for (int i = 0; i < 4; ++i) script.keyAt(4100 + i, kb::kUp);
  script.keyAt(6400, kb::kSpace);
  script.doAt(6500, [&] {
    EXPECT_FALSE(visible());
    EXPECT_FALSE(shows("SCAN SELECTION"));
    EXPECT_EQ(dialog->dwellTime(), 5);
  });
  script.keyAt(12000, kb::kDown);
  script.keyAt(16500, kb::kEsc);
  script.doAt(16400, [&] { EXPECT_FALSE(visible()); });

  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  // A step at the start (0.3 s) and at the resume (6.4 s), each a whole dwell time before
  // the next: 1.3 s and 11.4 s.
  EXPECT_EQ(log, ScanLog({"10:00:00 timer 1", "10:00:00 next 0", "10:00:01 next 1",
                          "10:00:02 next 2", "10:00:03 previous 3", "10:00:03 timer off",
                          "10:00:06 timer 5", "10:00:06 previous 2", "10:00:11 previous 1",
                          "10:00:16 next 0", "10:00:16 timer off"}));
  EXPECT_FALSE(scan.ScanActive);
}

TEST_F(ScanDialogTest, SpaceWithoutAStartedScanDoesNothing) {
  // Given a mark but no start, and later a pause after a mark was toggled, Space
  // should neither hide the dialog nor start the tick; a new start begins at 0, forward.
  markUsbAt(100);
  script.keyAt(300, kb::kSpace);
  script.doAt(400, [&] { EXPECT_TRUE(visible()); });
  script.keyAt(500, kAltS);
  script.keyAt(1500, kb::kUp);                                  // backward
  script.keyAt(2500, kb::kSpace);                               // pause
  for (int i = 0; i < 5; ++i) script.keyAt(2600 + i, kb::kUp);  // the cursor up to CW
  script.keyAt(2700, kb::kEnter);
  script.keyAt(2800, kb::kSpace);
  script.doAt(2900, [&] {
    EXPECT_TRUE(visible());
    EXPECT_FALSE(scan.ScanActive);
  });
  script.keyAt(5000, kAltS);
  script.keyAt(5500, kAltE);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer 1", "10:00:00 next 0", "10:00:01 previous 1",
                          "10:00:02 timer off", "10:00:05 timer 1", "10:00:05 next 0",
                          "10:00:05 timer off"}));
  // CW joined USB in the second flagging.
  EXPECT_EQ(ScanMarks(*db.FrequencyIndex), (std::vector<uint16_t>{1, 0, 1, 1}));
}

TEST_F(ScanDialogTest, AStartThatFlagsNothingSaysSoAndStaysSelecting) {
  // Given no marked mode, Start should clear every old flag, show the message and leave
  // the dialog visible with nothing running.
  script.keyAt(100, kAltS);
  script.doAt(200, [&] {
    EXPECT_TRUE(shows("No frequencies complying with the selected transmission"));
    EXPECT_TRUE(shows("mode(s) found."));
    EXPECT_TRUE(visible());
  });
  script.keyAt(300, kb::kEnter);
  script.doAt(400, [&] {
    EXPECT_FALSE(shows("No frequencies"));
    EXPECT_TRUE(visible());
    EXPECT_FALSE(scan.ScanActive);
    EXPECT_FALSE(dialog->anyFound());
  });
  script.keyAt(5000, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(ScanMarks(*db.FrequencyIndex), (std::vector<uint16_t>{0, 0, 0, 0}));
  EXPECT_EQ(database.scanPosition, 7) << "a failed start must not move the scan position";
  EXPECT_EQ(log, ScanLog({"10:00:05 timer off"}));
}

TEST_F(ScanDialogTest, AStartFlaggingNothingWhileRunningStopsTheScan) {
  // Given a running scan whose marks were cleared by the hot key, a start by its hot key
  // flags nothing: the tick should stop at once and the dialog come back, in Selecting,
  // with the message; no step may follow.
  markUsbAt(100);
  script.keyAt(300, kAltS);
  script.keyAt(1500, kAltC);
  script.doAt(1600, [&] {
    EXPECT_FALSE(visible());
    EXPECT_EQ(ModeMarks(db.ModeCatalogue.get()), std::vector<int>(kModes.size(), 0));
  });
  script.keyAt(2500, kAltS);
  script.doAt(2600, [&] {
    EXPECT_TRUE(visible());
    EXPECT_FALSE(scan.ScanActive);
    EXPECT_TRUE(shows("No frequencies complying with the selected transmission"));
  });
  script.keyAt(3000, kb::kEnter);
  script.keyAt(3100, kb::kSpace);
  script.doAt(3200, [&] { EXPECT_TRUE(visible()); });
  script.keyAt(9000, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer 1", "10:00:00 next 0", "10:00:01 next 1",
                          "10:00:02 next 2", "10:00:02 timer off", "10:00:09 timer off"}));
  EXPECT_EQ(ScanMarks(*db.FrequencyIndex), (std::vector<uint16_t>{0, 0, 0, 0}));
}

TEST_F(ScanDialogTest, ClearAllSelectedUnmarksAndLeavesTheRunningTickAlone) {
  // Given marks on several modes and a running scan, "Clear all selected" should unmark
  // every mode, put the first on the cursor and the top row, clear ScanActive, and leave
  // the tick stepping over the entries already flagged.
  script.keyAt(100, kb::kEnter);  // AM
  markUsbAt(200);
  script.keyAt(400, kAltS);
  script.keyAt(1500, kAltC);
  script.doAt(1600, [&] {
    EXPECT_FALSE(scan.ScanActive);
    EXPECT_EQ(ModeMarks(db.ModeCatalogue.get()), std::vector<int>(kModes.size(), 0));
    EXPECT_EQ(dialog->markList()->currentPosition(), 0);
    EXPECT_EQ(dialog->markList()->topPosition(), 0);
  });
  script.keyAt(2500, kb::kSpace);
  script.keyAt(2600, kb::kSpace);  // nothing to resume any more
  script.doAt(2700, [&] { EXPECT_TRUE(visible()); });
  script.keyAt(4000, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer 1", "10:00:00 next 0", "10:00:01 next 1",
                          "10:00:02 next 2", "10:00:02 timer off", "10:00:04 timer off"}));
  EXPECT_EQ(ScanMarks(*db.FrequencyIndex), (std::vector<uint16_t>{1, 1, 1, 0}));
}

TEST_F(ScanDialogTest, PlainLettersFindModesAndPressNoButton) {
  // Given marks, a typed c, s or e should find a mode, not clear, start or exit.
  script.keyAt(100, kb::kEnter);  // AM
  script.keyAt(200, toolkit::keyCodeOfChar('r'));
  script.keyAt(300, kb::kEnter);  // RTTY
  for (const char c : {'c', 's', 'e'}) script.keyAt(400, toolkit::keyCodeOfChar(c));
  script.doAt(500, [&] {
    EXPECT_TRUE(visible());
    EXPECT_EQ(ModeMarks(db.ModeCatalogue.get()), (std::vector<int>{1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(dialog->markList()->currentPosition(), 1) << "CW, found by c";
  });
  script.keyAt(600, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer off"}));
}

TEST_F(ScanDialogTest, TheExitButtonEndsTheDialogByMouse) {
  // The Exit button's bottom-left cell lies at dialog column 3, row 15.
  script.clickAt(100, {kDialogAt.x + 10, kDialogAt.y + 15});
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer off"}));
}

TEST_F(ScanDialogTest, TheHiddenDialogTakesNoClicksAndRefusesTheKeyboardMove) {
  // Given a running scan, a click where the Exit button was must not press it, and
  // Ctrl+F5 must not start an invisible keyboard move that would swallow the Esc.
  markUsbAt(100);
  script.keyAt(300, kAltS);
  script.clickAt(1200, {kDialogAt.x + 10, kDialogAt.y + 15});
  script.keyAt(1500, kb::kCtrlF5);
  script.keyAt(2500, kb::kEsc);
  EXPECT_EQ(runDialog(), toolkit::cmCancel);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer 1", "10:00:00 next 0", "10:00:01 next 1",
                          "10:00:02 next 2", "10:00:02 timer off"}));
}

TEST_F(ScanDialogTest, ADialogDestroyedWhileRunningLeavesNoTickBehind) {
  // Given a running scan whose dialog goes without Esc (the session ending), the
  // destruction should clear ScanActive and stop the tick.
  SetModeSelectedAt(db.ModeCatalogue.get(), kUsb, true);
  auto d = std::make_unique<ScanDialog>(toolkit::Rect{28, 5, 53, 23}, "SCAN SELECTION", db,
                                        database.scanPosition, scan, database, *app);
  toolkit::message(d.get(), toolkit::evCommand, cmStartScan);
  ASSERT_TRUE(scan.ScanActive);
  EXPECT_EQ(database.scanPosition, 0);
  d.reset();
  EXPECT_FALSE(scan.ScanActive);
  EXPECT_EQ(log, ScanLog({"10:00:00 timer 1", "10:00:00 timer off"}));
  EXPECT_EQ(app->clockView->tickInterval(), 0);
}

}  // namespace
}  // namespace pr2250
