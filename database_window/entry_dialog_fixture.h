// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: the database on an in-memory data directory that can fail on command,
// the mode catalogue, a fake database list, and a headless desktop whose input can stop
// to look at a question while it is open.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/database_fixtures.h"
#include "database/frequency_index.h"
#include "database/frequency_record_file.h"
#include "database/mode_catalogue.h"
#include "database/open_database.h"
#include "database_window/entry_dialog.h"
#include "database_window/index_list_view.h"
#include "panel/database_dialog_ref.h"
#include "platform/system/faulty_data_dir.h"
#include "platform/system/io_failure.h"
#include "platform/system/memory_data_dir.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/stepped_input.h"

namespace pr2250 {

class FakeIndexList : public IndexListView {
 public:
  void redrawEntries() override { ++redraws; }
  void focusInsertedEntry(int position) override { focused.push_back(position); }
  int redraws = 0;
  std::vector<int> focused;
};

class EntryDialogTest : public ::testing::Test {
 protected:
  using Bytes = fixtures::Bytes;

  EntryDialogTest() {
    db.ModeCatalogue = BuildModeCatalogue({"AM", "CW", "FAX", "LSB", "RTTY", "UNKNOWN", "USB"});
  }

  // LISTFREQ.HRD holding `records`, opened, and the index rebuilt from it; entries at
  // the positions in `marked` get a scan mark.
  void useRecords(const std::vector<Bytes>& records, const std::vector<int>& marked = {}) {
    memory.put(kRecordFileName, fixtures::Concat(records));
    ASSERT_TRUE(FrequencyRecordFile::open(faulty, &db.RecordFile).ok());
    db.FrequencyIndex = RebuildIndex(*db.RecordFile);
    for (int p : marked) db.FrequencyIndex->itemAt(p)->ScanMark = 7;
  }
  Bytes file() const { return memory.contents(kRecordFileName); }
  Bytes recordInFile(int n) const {
    const Bytes f = file();
    return Bytes(f.begin() + 121 * n, f.begin() + 121 * (n + 1));
  }
  IndexEntry entry(int position) const { return *db.FrequencyIndex->itemAt(position); }
  static FrequencyRecord decoded(const Bytes& bytes) {
    return FrequencyRecord::decode(std::span<const uint8_t, 121>(bytes.data(), 121));
  }

  // An entry dialog on the desktop: a new record prefilled with `bytes`, or the record as
  // read from the file.
  EntryDialog* openNew(const Bytes& bytes) {
    auto d = EntryDialog::create(db, &list, &databaseDialog);
    d->showNewRecord(decoded(bytes));
    return app.desktop()->insert(std::move(d));
  }
  EntryDialog* openRecord(int n) {
    auto d = EntryDialog::create(db, &list, &databaseDialog);
    d->showRecord(db.RecordFile->readRecord(n));
    return app.desktop()->insert(std::move(d));
  }
  bool isOpen(const EntryDialog* d) const { return app.desktop()->contains(d); }
  void run() { app.processPendingInput(); }
  // Notes the screen text at this point of the script.
  void lookAtScreen() {
    input.then([this] {
      app.flushScreen();
      std::string s;
      for (int y = 0; y < screen.size().y; ++y) s += screen.rowText(y) + "\n";
      screens.push_back(s);
    });
  }
  bool seen(const std::string& text) const {
    for (const std::string& s : screens) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }

  const platform::ScopedIoFailureHandler throwing{[](const platform::IoFailure& f) { throw f; }};
  platform::MemoryDataDir memory;
  platform::FaultyDataDir faulty{&memory};
  OpenDatabase db;  // the application's; outlives the dialogs
  platform::FakeClock clock;
  toolkit::HeadlessScreen screen{80, 25};
  toolkit::testing::SteppedInput input{clock};
  toolkit::Application app{{screen, input, clock}};
  toolkit::View databaseDialog{{0, 0, 1, 1}};
  FakeIndexList list;
  std::vector<std::string> screens;
};

}  // namespace pr2250
