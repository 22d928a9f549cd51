// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a known mode catalogue and a mode field in a dialog of a headless
// application whose input can stop to look at the SELECT TRANSMISSION MODE list while it
// is open.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/mode_catalogue.h"
#include "modes/mode_input_line.h"
#include "modes/mode_select_dialog.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/headless.h"
#include "platform/toolkit/stepped_input.h"

namespace pr2250 {

// Sorted: 0 AM, 1 ARQ-E, 2 ARQ-E3, 3 CW, 4 FAX, 5 LSB, 6 PACTOR, 7 PACTOR-II, 8 RTTY,
// 9 RTTY-50, 10 RTTY-75, 11 SITOR-A, 12 SITOR-B, 13 SSB VOICE, 14 UNKNOWN, 15 USB.
inline const std::vector<std::string> kTestModes = {
    "USB",   "AM",     "CW",     "FAX",       "LSB",     "RTTY",    "RTTY-50",   "RTTY-75",
    "ARQ-E", "ARQ-E3", "PACTOR", "PACTOR-II", "SITOR-A", "SITOR-B", "SSB VOICE", "UNKNOWN"};

// What an open list showed.
struct ListSeen {
  int focused = -1;
  int topItem = -1;
  int searchPos = -1;
  int cursorX = -1;
  std::string field;  // the mode field's text meanwhile
};

class ModeFieldTest : public ::testing::Test {
 protected:
  ModeFieldTest() {
    dialog = app.desktop()->insert(
        std::make_unique<toolkit::Dialog>(toolkit::Rect{0, 0, 50, 17}, "Test"));
    line = dialog->insert(
        std::make_unique<ModeInputLine>(toolkit::Rect{17, 4, 39, 5}, 20, catalogue.get()));
    other = dialog->insert(std::make_unique<toolkit::InputLine>(toolkit::Rect{17, 8, 39, 9}, 20));
    line->select();
    run();
  }

  void run() { app.processPendingInput(); }
  // The open mode list, if any.
  ModeSelectDialog* openDialog() const {
    return dynamic_cast<ModeSelectDialog*>(app.desktop()->current());
  }
  // Notes what the open list shows at this point of the script (nothing when closed).
  void look() {
    input.then([this] {
      ModeSelectDialog* d = openDialog();
      if (d == nullptr) return;
      app.flushScreen();
      const ModeSelectList* l = d->list();
      lists.push_back({l->focused, l->topItem, l->searchPos, l->cursor().x, line->text});
    });
  }
  void loadField(const std::string& name) {
    std::array<uint8_t, kModeNameBytes> record{};
    SetLengthPrefixedText(record, name);
    line->setData(record);
  }

  std::unique_ptr<StringKeyCollection> catalogue = BuildModeCatalogue(kTestModes);
  platform::FakeClock clock;
  toolkit::HeadlessScreen screen{80, 25};
  toolkit::testing::SteppedInput input{clock};
  toolkit::Application app{{screen, input, clock}};
  toolkit::Dialog* dialog;
  ModeInputLine* line;
  toolkit::InputLine* other;
  std::vector<ListSeen> lists;
};

}  // namespace pr2250
