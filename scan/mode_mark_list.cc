// The mode list's moves, drawing and keys.
#include "scan/mode_mark_list.h"

#include <algorithm>

#include "platform/toolkit/keys.h"
#include "scan/mode_catalogue.h"
#include "scan/scan_active.h"

namespace pr2250 {

namespace kb = toolkit::kb;

ModeMarkList::ModeMarkList(const toolkit::Rect& bounds) : View(bounds) {
  options |= toolkit::ofSelectable;
}

void ModeMarkList::SetModes(StringKeyCollection* collection) {
  modes = collection;
  modeCount = static_cast<int16_t>(collection != nullptr ? collection->count() : 0);
  top = 0;
  current = 0;
  drawView();
}

void ModeMarkList::keepNonNegative() {
  current = std::max<int16_t>(current, 0);
  top = std::max<int16_t>(top, 0);
}

void ModeMarkList::MoveDown(int n) {
  const int c = modeCount;
  current = static_cast<int16_t>(current + n);
  if (current >= c - 1) {
    current = static_cast<int16_t>(c - 1);
    top = static_cast<int16_t>(current - 6);
  }
  if (current - top >= kRows) {
    top = static_cast<int16_t>(top + n);
    if (top + kRows > c - 1) top = static_cast<int16_t>(c - kRows);
    if (n > 1) current = top;
  }
  keepNonNegative();
  drawView();
}

void ModeMarkList::MoveUp(int n) {
  current = static_cast<int16_t>(current - n);
  if (current < 0) {
    current = 0;
    top = 0;
  }
  if (top - current >= kRows) {
    top = static_cast<int16_t>(top - n);
    current = top;
  }
  if (top > current) top = current;
  keepNonNegative();
  drawView();
}

void ModeMarkList::FocusTo(int i) {
  if (i < 0 || i >= modeCount) return;
  top = static_cast<int16_t>(i);
  current = static_cast<int16_t>(i);
  drawView();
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
    if (k == current) {
      attr = !focused() ? kCursorUnfocusedAttr : marked ? kCursorMarkedAttr : kCursorAttr;
    }
    const std::string text = (" " + m.name()).substr(0, kWidth);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t ch = x < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[x]) : ' ';
      cells[static_cast<size_t>(x)] = {ch, attr};
    }
  }
  for (int r = 0; r < kRows; ++r) writeBuf(0, r, kWidth, 1, rows[static_cast<size_t>(r)].data());
}

void ModeMarkList::toggleMark() {
  if (modes == nullptr) return;
  uint8_t* item = modes->itemAt(current);
  if (item == nullptr) return;
  ModeItem m = ModeItem::decodeFrom(item);
  m.Selected = m.Selected != 0 ? 0 : 1;
  m.encodeInto(item);
  ScanActive = false;
  drawView();
}

void ModeMarkList::handleEvent(toolkit::Event& event) {
  if (focused() && event.what == toolkit::evKeyDown) {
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
        used = false;
        break;
    }
    if (used) clearEvent(event);
  }
  View::handleEvent(event);
}

}  // namespace pr2250
