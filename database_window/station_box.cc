// SPDX-License-Identifier: GPL-3.0-or-later
// The STATION box's rows, drawn from the database dialog at each composition.
#include "database_window/station_box.h"

#include <memory>
#include <optional>

#include "database_window/comment_cache.h"
#include "database_window/database_dialog.h"
#include "panel/database_dialog_ref.h"
#include "panel/format_frequency.h"
#include "platform/toolkit/palette.h"
#include "platform/toolkit/static_text.h"

namespace pr2250 {
namespace {

using toolkit::Rect;

// The inside of the box, a cell in from the frame on the left.
class StationText : public toolkit::View {
 public:
  // Both references are kept, not copied: `heardLine` names the box's own member, so a line set
  // later through setHeardLine shows at the next draw. The database reference has to outlive this
  // view too.
  StationText(const Rect& bounds, const DatabaseDialogRef& database,
              const StationBox::HeardLine& heardLine)
      : View(bounds), database_(database), heardLine_(heardLine) {
    options |= toolkit::ofShowsOthers;
  }

  void draw() override {
    const uint8_t color = getColor(toolkit::dialog_color::kStaticText);
    // Worked out afresh at each draw, so nothing here needs telling when the entry changes. Column
    // 0 stays blank, so a view 30 cells wide asks for rows of 29.
    const std::vector<std::string> rows =
        StationBox::Rows(database_.view, size().x - 1, size().y, heardLine_);
    for (int y = 0; y < size().y; ++y) {
      toolkit::DrawBuffer b;
      // Blanks the whole row first, so a shorter text, or no text, leaves nothing of the last one.
      b.moveChar(0, ' ', color, size().x);
      if (y < static_cast<int>(rows.size())) {
        b.moveStr(1, rows[static_cast<size_t>(y)], color, size().x - 1);
      }
      writeLine(0, y, size().x, 1, b);
    }
  }

 private:
  const DatabaseDialogRef& database_;
  const StationBox::HeardLine& heardLine_;  // the box's
};

Rect inside(const Rect& extent) { return extent.grown(-1, -1); }

}  // namespace

StationBox::StationBox(const Rect& bounds, const DatabaseDialogRef& database)
    : Dialog(bounds, "STATION") {
  flags = 0;
  options &= static_cast<uint16_t>(~(toolkit::ofSelectable | toolkit::ofTopSelect));
  setState(toolkit::sfShadow, false);
  text_ = insert(std::make_unique<StationText>(inside(getExtent()), database, heardLine_));
}

// The base call comes first, so that getExtent() already gives the new size when the text is
// fitted inside it.
void StationBox::changeBounds(const Rect& bounds) {
  Dialog::changeBounds(bounds);
  text_->changeBounds(inside(getExtent()));
}

std::vector<std::string> StationBox::Rows(const toolkit::View* view, int width, int rows,
                                          const HeardLine& heardLine) {
  // The cast gives null both for no view and for a view of another class, so either shows an empty
  // box.
  const auto* database = dynamic_cast<const DatabaseDialog*>(view);
  if (database == nullptr || width <= 0 || rows <= 0) return {};
  const std::optional<IndexEntry> entry = database->stationEntry();
  if (!entry) return {};
  std::vector<std::string> out{FormatFrequency(entry->Frequency) + "  " + entry->modeName()};
  // Cut by bytes, which are cells in CP437. With a single row the frequency keeps it and this line
  // is dropped.
  if (heardLine && rows > 1) out.push_back(heardLine(*entry).substr(0, static_cast<size_t>(width)));
  const std::string comment = database->list->commentOf(*entry);
  bool cut = false;
  for (const std::string_view line : CommentLines(comment)) {
    for (const toolkit::TextLine& part : toolkit::layoutText(line, width)) {
      // The break leaves only the inner loop; later comment lines come back here and add nothing.
      if (static_cast<int>(out.size()) == rows) {
        cut = true;
        break;
      }
      out.push_back(std::string(static_cast<size_t>(part.indent), ' ') + part.text);
    }
  }
  if (cut) {
    std::string& last = out.back();
    // At width 20, a full last row keeps 18 characters before the dots, while one of 5 keeps them
    // all and becomes 7. The frequency row was pushed first, so there is always a last row.
    last.resize(std::min<size_t>(last.size(), static_cast<size_t>(std::max(width - 2, 0))));
    last += "..";
  }
  return out;
}

}  // namespace pr2250
