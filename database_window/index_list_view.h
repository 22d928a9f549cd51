// SPDX-License-Identifier: GPL-3.0-or-later
// What saving a record needs of the database dialog's list, which shows FrequencyIndex
// itself: the database dialog implements it, tests use a fake.
#pragma once

namespace pr2250 {

class IndexListView {
 public:
  virtual ~IndexListView() = default;
  // Entries changed in place (a mode name, or an entry replaced): draw the lines again.
  virtual void redrawEntries() = 0;
  // An entry was inserted at `position`: the range becomes FrequencyIndex's count and the
  // focus moves to `position`.
  virtual void focusInsertedEntry(int position) = 0;
};

}  // namespace pr2250
