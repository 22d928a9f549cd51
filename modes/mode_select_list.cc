// SPDX-License-Identifier: GPL-3.0-or-later
// The mode list's choosing and prefix search.
#include "modes/mode_select_list.h"

#include <algorithm>
#include <string>

#include "database/mode_catalogue.h"
#include "platform/toolkit/keys.h"

namespace pr2250 {

using toolkit::Event;

namespace {

uint8_t upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

// Whether the first `length` characters of `name` and `prefix` agree, letters compared
// without regard to case.
bool prefixMatches(const std::string& name, const std::string& prefix, int length) {
  const auto n = static_cast<size_t>(length);
  if (name.size() < n || prefix.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (upper(static_cast<uint8_t>(name[i])) != upper(static_cast<uint8_t>(prefix[i])))
      return false;
  }
  return true;
}

// The length of the longest common beginning of `a` and `b`, letters compared without
// regard to case.
int commonPrefixLength(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && upper(static_cast<uint8_t>(a[i])) == upper(static_cast<uint8_t>(b[i]))) ++i;
  return static_cast<int>(i);
}

}  // namespace

ModeSelectList::ModeSelectList(const toolkit::Rect& bounds, int numCols,
                               toolkit::ScrollBar* vScrollBar, const StringKeyCollection* catalogue,
                               ModeInputLine* line)
    : ListBox(bounds, numCols, vScrollBar), linkedLine(line), catalogue_(catalogue) {
  setCursor(1, 0);
  showCursor();
}

void ModeSelectList::bindCatalogue() {
  newList(ModeCount(catalogue_), [this](int item) { return ModeNameAt(catalogue_, item); });
  searchPos = 0;
  seeded_ = false;
}

void ModeSelectList::choose() {
  if (focused < 0 || focused >= range || linkedLine == nullptr) return;
  const ModeItem item = ModeAt(catalogue_, focused);
  linkedLine->setData(item.Name);
  // The dialog ends as cancelled on the next turn of its loop.
  putEvent(Event::key(toolkit::kb::kEsc));
}

void ModeSelectList::handleEvent(Event& event) {
  if (event.what == toolkit::evBroadcast && event.message.command == toolkit::cmListItemSelected &&
      event.message.infoPtr == this) {
    choose();
    clearEvent(event);
    return;
  }
  const int oldFocus = focused;
  const bool blank = event.what == toolkit::evKeyDown && event.keyDown.charCode() == ' ';
  if (!blank) {
    // Enter chooses as the blank does in other lists; here the blank is searched for.
    if (event.what == toolkit::evKeyDown && event.keyDown.charCode() == '\r' &&
        getState(toolkit::sfFocused)) {
      event.keyDown.keyCode = static_cast<uint16_t>((event.keyDown.keyCode & 0xFF00) | ' ');
    }
    ListBox::handleEvent(event);
  }
  if (focused != oldFocus) {
    searchPos = 0;
    seeded_ = false;
    placeCursor();
  }
  if (event.what == toolkit::evBroadcast && event.message.command == toolkit::cmReceivedFocus &&
      event.message.infoPtr == this) {
    placeCursor();
  }
  if (event.what == toolkit::evKeyDown && event.keyDown.charCode() != 0) {
    search(event.keyDown.keyCode);
  }
}

void ModeSelectList::search(uint16_t keyCode) {
  std::string current =
      focused >= 0 && focused < range ? ModeNameAt(catalogue_, focused) : std::string();
  const int oldPos = searchPos;
  const bool seeded = seeded_;
  seeded_ = false;
  if (keyCode == toolkit::kb::kBack) {
    if (searchPos == 0) return;
    --searchPos;
    current.resize(std::min(current.size(), static_cast<size_t>(searchPos)));
  } else {
    ++searchPos;
    current.resize(std::min(current.size(), static_cast<size_t>(searchPos - 1)));
    // Capitals, as the mode field types them.
    current.push_back(static_cast<char>(upper(static_cast<uint8_t>(keyCode & 0xFF))));
  }
  if (focusPrefix(current)) return;
  searchPos = oldPos;
  // The field's text was the operator's start, not a choice made in the list: a letter
  // that leads nowhere from it begins a new search.
  if (seeded && keyCode != toolkit::kb::kBack) {
    searchPos = 1;
    if (focusPrefix(current.substr(current.size() - 1))) return;
    searchPos = oldPos;
  }
  seeded_ = seeded;
}

bool ModeSelectList::focusPrefix(const std::string& prefix) {
  const int v = FindMode(catalogue_, prefix).position;
  if (v >= range || !prefixMatches(ModeNameAt(catalogue_, v), prefix, searchPos)) return false;
  if (v != focused) {
    focusItem(v);
    topItem = v;
  }
  placeCursor();
  drawView();
  return true;
}

void ModeSelectList::continueSearch(const std::string& typed) {
  searchPos = focused >= 0 && focused < range
                  ? commonPrefixLength(typed, ModeNameAt(catalogue_, focused))
                  : 0;
  seeded_ = searchPos > 0;
  placeCursor();
}

void ModeSelectList::placeCursor() { setCursor(1 + searchPos, focused - topItem); }

}  // namespace pr2250
