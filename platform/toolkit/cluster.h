// SPDX-License-Identifier: GPL-3.0-or-later
// Clusters of items in columns as high as the view: radio buttons (one marked
// item) and check boxes (a bit mask). Their data record is the 16-bit value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

class Cluster : public View {
 public:
  // Items may carry a ~X~ hot letter.
  Cluster(const Rect& bounds, std::vector<std::string> items);

  void draw() override;
  // Up/Down/Left/Right move between items (movedTo), Space presses the item
  // under the cursor, a click or a hot letter presses the item.
  void handleEvent(Event& event) override;
  size_t dataSize() const override { return 2; }
  void getData(std::span<uint8_t> record) override;
  void setData(std::span<const uint8_t> record) override;

  // Whether item is drawn marked.
  virtual bool mark(int item) const = 0;
  // The operator pressed the item.
  virtual void press(int item) = 0;
  // The cursor moved to the item by a key.
  virtual void movedTo(int item);

  int count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& items() const { return items_; }
  // The item at a local position, or -1.
  int findSel(Point local) const;
  int column(int item) const;
  int row(int item) const;

  uint16_t value = 0;
  int sel = 0;  // the item under the cursor

 protected:
  // The text around the mark and the mark itself, e.g. " ( ) " and 0x07.
  void drawBox(std::string_view icon, uint8_t marker);
  void changed();

 private:
  bool handleKey(const Event& event);
  std::vector<std::string> items_;
};

// Exactly one item is marked: value is its index. A value outside the items
// (a damaged record) leaves every button unmarked until the operator picks one.
class RadioButtons : public Cluster {
 public:
  using Cluster::Cluster;
  void draw() override;
  bool mark(int item) const override;
  void press(int item) override;
  void movedTo(int item) override;
  void setData(std::span<const uint8_t> record) override;
};

// Bit i of value is item i's check.
class CheckBoxes : public Cluster {
 public:
  using Cluster::Cluster;
  void draw() override;
  bool mark(int item) const override;
  void press(int item) override;
};

}  // namespace toolkit
