// SPDX-License-Identifier: GPL-3.0-or-later
// A scroll bar: a value within a range, shown as arrows, a page area and a
// thumb (vertical when one column wide). It may have zero size: then nothing of
// it shows, but it still holds its value. Every change of the value is
// broadcast to the owner (cmScrollBarChanged, info = the scroll bar); a wheel notch
// over it is passed on to the view it scrolls (cmScrollBarWheel).
#pragma once

#include <cstdint>

#include "platform/toolkit/view.h"

namespace toolkit {

class ScrollBar;

// A wheel notch over a scroll bar, broadcast to its owner: the view the bar belongs to
// scrolls as for a notch over itself, and the bar's value stays.
struct ScrollBarWheel {
  const ScrollBar* bar;
  int8_t notch;
};

class ScrollBar : public View {
 public:
  explicit ScrollBar(const Rect& bounds);

  void draw() override;
  void handleEvent(Event& event) override;

  // Clamps the value into [min, max] (max below min becomes min); broadcasts
  // when the value changed.
  void setParams(int value, int min, int max, int pgStep, int arStep);
  void setValue(int value);
  void setRange(int min, int max);
  void setStep(int pgStep, int arStep);

  int value() const { return value_; }
  int minValue() const { return min_; }
  int maxValue() const { return max_; }
  int pageStep() const { return pgStep_; }
  int arrowStep() const { return arStep_; }
  bool vertical() const { return size().x <= 1; }

 protected:
  // The owner learns of the new value.
  virtual void scrollDraw();

 private:
  int length() const;  // cells along the bar, arrows included
  int thumbPos() const;
  int valueAt(int pos) const;

  int value_ = 0;
  int min_ = 0;
  int max_ = 0;
  int pgStep_ = 1;
  int arStep_ = 1;
};

}  // namespace toolkit
