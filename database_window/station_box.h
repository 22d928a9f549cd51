// SPDX-License-Identifier: GPL-3.0-or-later
// The STATION box under the control panel: the frequency, the mode and the whole comment
// of the database entry the operator is on (the list's focus), or, while a scan runs, of
// the entry the scan holds; with the heard log, when that entry was last heard. It takes
// neither the focus nor clicks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/frequency_record.h"
#include "panel/database_dialog_ref.h"
#include "platform/toolkit/dialog.h"

namespace pr2250 {

class StationBox : public toolkit::Dialog {
 public:
  // `database` is borrowed and must outlive the box.
  StationBox(const toolkit::Rect& bounds, const DatabaseDialogRef& database);

  void changeBounds(const toolkit::Rect& bounds) override;

  // The row under the frequency and mode that says when an entry was last heard ("Last
  // heard 2027-01-04 03:15Z"), in CP437; none without a heard log.
  using HeardLine = std::function<std::string(const IndexEntry& entry)>;
  void setHeardLine(HeardLine line) { heardLine_ = std::move(line); }

  // The rows the box shows inside its frame, `width` cells wide and at most `rows`
  // of them: the frequency and mode, the heard line when `heardLine` is given, then the
  // comment's lines, wrapped at word boundaries; the last row ends with ".." when the
  // comment does not fit. Empty when `database` (the database dialog) is none or shows
  // no entry.
  static std::vector<std::string> Rows(const toolkit::View* database, int width, int rows,
                                       const HeardLine& heardLine = nullptr);

 private:
  toolkit::View* text_ = nullptr;
  HeardLine heardLine_;
};

}  // namespace pr2250
