// SPDX-License-Identifier: GPL-3.0-or-later
// Lists of items in one or more columns: a focused item, a top item, a range,
// keys and mouse to move the focus, Space or a double click to select (a
// broadcast to the owner), the wheel to scroll the view alone, and a vertical scroll
// bar kept in step with the focus. ListBox shows
// a program-supplied number of items with program-supplied line text.
#pragma once

#include <functional>
#include <string>

#include "platform/toolkit/scroll_bar.h"
#include "platform/toolkit/view.h"

namespace toolkit {

class ListViewer : public View {
 public:
  // `vScrollBar` is borrowed (may be nullptr): insert it into the same group
  // before the list, so that it outlives the list.
  ListViewer(const Rect& bounds, int numCols, ScrollBar* vScrollBar);

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  // A one-column list that grows shows more items rather than empty lines, and its
  // focused item stays in sight; the scroll bar's page follows the height.
  void changeBounds(const Rect& bounds) override;

  // The text of an item, at most maxChars long.
  virtual std::string getText(int item, int maxChars);
  // Drawn as selected (the focused item unless a subclass says otherwise).
  virtual bool isSelected(int item) const;
  // Tells the owner that the item was chosen: broadcast cmListItemSelected
  // with the list as info.
  virtual void selectItem(int item);

  // Moves the focus to item (not clamped), scrolls it into sight and puts the
  // scroll bar on it (which clamps, and may move the focus with it).
  void focusItem(int item);
  // As focusItem, clamped into the range; nothing for an empty list.
  void focusItemNum(int item);
  void setRange(int range);
  // Moves the view by `items` (up when negative) within the range, leaving the focus, and
  // so the scroll bar, where they are: a wheel notch scrolls the list by kWheelLines.
  void scrollBy(int items);

  ScrollBar* vScrollBar() const { return vScrollBar_; }
  int numCols() const { return numCols_; }
  int colWidth() const { return size().x / numCols_ + 1; }

  int focused = 0;
  int topItem = 0;  // the item on the first row of the first column
  int range = 0;    // number of items

 protected:
  // The item under a local position.
  int itemAt(Point local) const;

 private:
  void trackMouse(Event& event);
  void setPageStep();
  int numCols_;
  ScrollBar* vScrollBar_;
};

class ListBox : public ListViewer {
 public:
  using TextSource = std::function<std::string(int item)>;

  ListBox(const Rect& bounds, int numCols, ScrollBar* vScrollBar);

  // Shows `count` items whose line text `text` gives; the focus goes to the
  // first. What `text` refers to must outlive the binding.
  virtual void newList(int count, TextSource text);
  std::string getText(int item, int maxChars) override;

  // The data record is the focused item, 16 bits.
  size_t dataSize() const override { return 2; }
  void getData(std::span<uint8_t> record) override;
  void setData(std::span<const uint8_t> record) override;

 private:
  TextSource text_;
};

}  // namespace toolkit
