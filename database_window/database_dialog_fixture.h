// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the control panel and the database dialog side by side on a headless
// desktop, over a record file and index in memory, with a fake serial port.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database_window/database_dialog.h"
#include "link/command_frame.h"
#include "link/frame_builder.h"
#include "panel/database_dialog_ref.h"
#include "panel/panel_fixture.h"
#include "platform/system/memory_data_dir.h"

namespace pr2250 {

// The entries of the test database, by index position: 2,000,000 Hz + 500 kHz per
// position, each with a setting of its own. Records are stored in another order
// (record r holds position 7r mod count), so that a record number is never a position.
struct TestDatabase {
  static int32_t hertzAt(int position) { return 2'000'000 + 500'000 * position; }
  static PanelData settingAt(int position) {
    const auto p = static_cast<uint16_t>(position);
    return {hertzAt(position),
            10 * position,
            static_cast<uint16_t>(p % 6),
            static_cast<uint16_t>(p % 4),
            static_cast<uint16_t>(p % 3),
            p};
  }
  static std::string modeAt(int position) {
    static const char* const kModes[] = {"USB", "RTTY", "FAX", "SITOR-B", "CW"};
    return kModes[position % 5];
  }
  static int positionOfRecord(int record, int count) { return 7 * record % count; }
};

// The frame tuning to the entry at `position` sends (address 63).
inline Frame frameOfEntry(int position) {
  const auto frame = encodeCommandFrame(TestDatabase::settingAt(position), 63);
  return frame ? Frame(frame->bytes.begin(), frame->bytes.end()) : Frame{};
}

class DatabaseDialogTest : public PanelTest {
 protected:
  // The dialog's origin on the screen and the first row of the list's text.
  static constexpr toolkit::Point kDialogAt{0, 1};
  static constexpr toolkit::Point kListTextAt{3, 4};

  void SetUp() override {
    PanelTest::SetUp();
    openDatabase(20);
  }

  // A new database of `count` entries (count must be 0 or not a multiple of 7) and a
  // new database dialog over it, in front with the focus.
  void openDatabase(int count) {
    if (dialog != nullptr) (void)app->desktop()->remove(dialog);
    db.RecordFile.reset();
    std::vector<uint8_t> bytes;
    for (int r = 0; r < count; ++r) {
      const int p = TestDatabase::positionOfRecord(r, count);
      FrequencyRecord record;
      record.setModeName(TestDatabase::modeAt(p));
      record.Panel = encodePanelData(TestDatabase::settingAt(p));
      const auto encoded = record.encode();
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    dir.put(kRecordFileName, bytes);
    ASSERT_TRUE(FrequencyRecordFile::open(dir, &db.RecordFile).ok());
    db.FrequencyIndex = RebuildIndex(*db.RecordFile);
    ASSERT_EQ(db.FrequencyIndex->count(), count);
    lastSent = PanelData{};
    dialog = app->desktop()->insert(
        std::make_unique<DatabaseDialog>(db, scan, recordBuffer, databaseDialog));
    databaseDialog.view = dialog;
    run();
    clearFrames();
  }

  void markForScanning(const std::vector<int>& positions) {
    for (int p : positions) {
      db.FrequencyIndex->itemAt(p)->ScanMark = 1;
    }
  }

  // The text of the list's visible line (0..7), as shown on the screen.
  std::string listLine(int line) { return screen.text(kListTextAt.x, kListTextAt.y + line, 32); }

  // Types kilohertz on the control panel and ends the entry with Enter.
  void tuneOnPanel(const std::string& kilohertz) {
    panel->select();
    type(kilohertz);
    key(toolkit::kb::kEnter);
  }

  // Checks "Tune while scrolling" with a click and gives the list the focus again.
  void checkTuneWhileScrolling() {
    click({kDialogAt.x + 4, kDialogAt.y + 20});
    ASSERT_EQ(dialog->tuneWhileScrolling->value, 1);
    dialog->select();
    dialog->list->select();
    run();
    clearFrames();
  }

  platform::MemoryDataDir dir;
  OpenDatabase db;  // the application's, which the dialog borrows
  ScanState scan;   // the application's, which the dialog borrows
  DatabaseDialog* dialog = nullptr;
};

}  // namespace pr2250
