// SPDX-License-Identifier: GPL-3.0-or-later
// The mode list's moves, drawing and keys.
#include "scan/mode_mark_list.h"

#include <algorithm>

#include "database/mode_catalogue.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

namespace kb = toolkit::kb;

namespace {
// Keeps a cursor and a first visible row over a borrowed mode catalogue and draws the rows from
// them. Keys reach handleEvent, which first brings the cursor back into the window and then moves,
// searches or toggles a mark; the moves rely on that step. Marks live in the catalogue's own
// items, so draw decodes them afresh each time. Moving or marking by key empties the typed search.
uint8_t upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

// The length test keeps name[i] in range; an empty prefix matches any name, which lets Backspace
// return to the first mode.
bool beginsWith(const std::string& name, const std::string& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (upper(static_cast<uint8_t>(name[i])) != upper(static_cast<uint8_t>(prefix[i])))
      return false;
  }
  return true;
}
}  // namespace

ModeMarkList::ModeMarkList(const toolkit::Rect& bounds, bool& scanActive)
    : View(bounds), scanActive_(scanActive) {
  options |= toolkit::ofSelectable;
  eventMask |= toolkit::evMouseWheel;
}

void ModeMarkList::SetModes(StringKeyCollection* collection) {
  modes = collection;
  // The count is taken once here, so modes added to the collection later stay out of reach until
  // SetModes is called again.
  modeCount = static_cast<int16_t>(collection != nullptr ? collection->count() : 0);
  top = 0;
  current = 0;
  search_.clear();
  drawView();
}

void ModeMarkList::keepNonNegative() {
  current = std::max<int16_t>(current, 0);
  top = std::max<int16_t>(top, 0);
}

void ModeMarkList::MoveDown(int n) {
  search_.clear();
  const int c = modeCount;
  current = static_cast<int16_t>(current + n);
  // At the end the cursor takes the bottom row: with 30 modes, 24 + 7 becomes 29 and top 23. The
  // gap of 6 then skips the block below.
  if (current >= c - 1) {
    current = static_cast<int16_t>(c - 1);
    top = static_cast<int16_t>(current - 6);
  }
  if (current - top >= kRows) {
    top = static_cast<int16_t>(top + n);
    // A page from 21 puts top at 28, past the last full window, so it becomes 23 and the cursor
    // goes there too.
    if (top + kRows > c - 1) top = static_cast<int16_t>(c - kRows);
    if (n > 1) current = top;
  }
  keepNonNegative();
  drawView();
}

void ModeMarkList::MoveUp(int n) {
  search_.clear();
  current = static_cast<int16_t>(current - n);
  if (current < 0) {
    current = 0;
    top = 0;
  }
  if (top - current >= kRows) {
    top = static_cast<int16_t>(top - n);
    current = top;
  }
  // A cursor above the window pulls it up: PgUp from 10 with top 7 gives 3 for both.
  if (top > current) top = current;
  keepNonNegative();
  drawView();
}

void ModeMarkList::FocusTo(int i) {
  if (i < 0 || i >= modeCount) return;
  search_.clear();
  top = static_cast<int16_t>(i);
  current = static_cast<int16_t>(i);
  drawView();
}

void ModeMarkList::ScrollBy(int rows) {
  const int next = std::clamp(top + rows, 0, std::max(modeCount - kRows, 0));
  if (next == top) return;
  top = static_cast<int16_t>(next);
  drawView();
}

void ModeMarkList::bringCursorIntoSight() {
  if (current < top) top = current;
  if (current >= top + kRows) top = static_cast<int16_t>(current - kRows + 1);
}

void ModeMarkList::draw() {
  for (int r = 0; r < kRows; ++r) {
    const int k = top + r;
    auto& cells = rows[static_cast<size_t>(r)];
    if (modes == nullptr || k >= modeCount || modes->itemAt(k) == nullptr) {
      cells.fill({' ', kNormalAttr});
      continue;
    }
    const ModeItem m = ModeItem::decodeFrom(modes->itemAt(k));
    const bool marked = m.Selected != 0;
    uint8_t attr = marked ? kMarkedAttr : kNormalAttr;
    // Without the focus the cursor row has the same colour marked or not; only the check mark
    // tells.
    if (k == current) {
      attr = !focused() ? kCursorUnfocusedAttr : marked ? kCursorMarkedAttr : kCursorAttr;
    }
    const std::string text =
        (std::string(1, static_cast<char>(marked ? kMarkChar : ' ')) + m.name()).substr(0, kWidth);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t ch = x < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[x]) : ' ';
      cells[static_cast<size_t>(x)] = {ch, attr};
    }
  }
  for (int r = 0; r < kRows; ++r) writeBuf(0, r, kWidth, 1, rows[static_cast<size_t>(r)].data());
}

bool ModeMarkList::findPrefix(const std::string& prefix) {
  if (modes == nullptr) return false;
  for (int k = 0; k < modeCount; ++k) {
    const uint8_t* item = modes->itemAt(k);
    if (item == nullptr || !beginsWith(ModeItem::decodeFrom(item).name(), prefix)) continue;
    current = static_cast<int16_t>(k);
    // The mode found on the first row, yet the last seven always fill the list.
    top = static_cast<int16_t>(std::min(k, modeCount - kRows));
    keepNonNegative();
    search_ = prefix;
    drawView();
    return true;
  }
  return false;
}

bool ModeMarkList::search(uint16_t keyCode) {
  if (keyCode == kb::kBack) {
    if (!search_.empty()) findPrefix(search_.substr(0, search_.size() - 1));
    return true;
  }
  const uint8_t ch = static_cast<uint8_t>(keyCode & 0xFF);
  if (ch < 0x20) return false;  // Tab and the other control keys belong to the dialog
  // A character that matches nothing is left out of the search but still counts as used, so
  // handleEvent clears it.
  findPrefix(search_ + static_cast<char>(upper(ch)));
  return true;
}

void ModeMarkList::toggleMark() {
  if (modes == nullptr) return;
  uint8_t* item = modes->itemAt(current);
  if (item == nullptr) return;
  ModeItem m = ModeItem::decodeFrom(item);
  m.Selected = m.Selected != 0 ? 0 : 1;
  // m is a decoded copy; without this write the catalogue would keep the old mark.
  m.encodeInto(item);
  // A paused scan can't be resumed after this, since ScanDialog::pauseOrResume tests the flag.
  scanActive_ = false;
  // The next letters look for the next mode to mark.
  search_.clear();
  drawView();
}

void ModeMarkList::handleEvent(toolkit::Event& event) {
  if (event.what == toolkit::evMouseWheel) {
    ScrollBy(-toolkit::kWheelLines * event.mouse.wheel);
    clearEvent(event);
  }
  if (focused() && event.what == toolkit::evKeyDown) {
    const int16_t shownTop = top;
    bringCursorIntoSight();
    bool used = true;
    switch (event.keyDown.keyCode) {
      case kb::kUp:
        MoveUp(1);
        break;
      case kb::kDown:
        MoveDown(1);
        break;
      case kb::kPgUp:
        MoveUp(kRows);
        break;
      case kb::kPgDn:
        MoveDown(kRows);
        break;
      case kb::kEnter:
        toggleMark();
        break;
      default:
        used = search(event.keyDown.keyCode);
        break;
    }
    if (used) {
      clearEvent(event);
      // Needed when a search finds nothing: nothing was drawn, yet top may have moved to show the
      // cursor.
      drawView();
    } else {
      top = shownTop;  // a key of the dialog's leaves the rows as they were
    }
  }
  View::handleEvent(event);
}

}  // namespace pr2250
