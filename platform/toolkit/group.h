// SPDX-License-Identifier: GPL-3.0-or-later
// A view made of subviews: insertion order is the Tab order and the order of the
// group's data record; the last subview is in front. A group routes events to
// its subviews in three phases, moves the focus, and runs modal views.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

enum class SelectMode { kNormal, kEnter, kLeave };

class Group : public View {
 public:
  enum class Phase { kFocused, kPreProcess, kPostProcess };

  explicit Group(const Rect& bounds);
  ~Group() override;
  Group* asGroup() override { return this; }
  const Group* asGroup() const override { return this; }

  // Takes ownership of `view` and puts it in front of the others; returns it.
  // A view with ofCenterX/ofCenterY is centred in the group first.
  template <class T>
  T* insert(std::unique_ptr<T> view) {
    T* raw = view.get();
    insertView(std::unique_ptr<View>(std::move(view)));
    return raw;
  }
  View* insertView(std::unique_ptr<View> view);
  // Takes `view` out of the group and gives it back to the caller.
  std::unique_ptr<View> remove(View* view);
  // Takes `view` out of the group and destroys it once no handler can still be
  // using it (safe from inside the view's own event handling). Outside an application,
  // where no event loop runs, it is destroyed at once.
  void destroy(View* view);

  // The subviews, back to front (insertion order, unless one was brought forward).
  const std::vector<std::unique_ptr<View>>& subviews() const { return views_; }
  bool contains(const View* view) const;
  View* current() const { return current_; }
  void setCurrent(View* view, SelectMode mode);
  // Selects the frontmost visible selectable view when the current one went away.
  void resetCurrent();
  // Moves the focus to the next (or, backwards, the previous) selectable view.
  // The view it leaves is not asked: a field is checked only when its dialog is
  // confirmed.
  void selectNext(bool backwards);
  void bringToFront(View* view);
  void sendToBack(View* view);
  View* firstThat(const std::function<bool(View&)>& test) const;
  void forEach(const std::function<void(View&)>& action) const;
  Phase phase() const { return phase_; }

  // Runs `view` modally inside this group and returns the command that ended it.
  template <class T>
  uint16_t execView(std::unique_ptr<T>& view) {
    std::unique_ptr<View> v(view.release());
    const uint16_t result = execOwned(v);
    view.reset(static_cast<T*>(v.release()));
    return result;
  }
  // Runs a view this group already owns modally.
  uint16_t execSubview(View* view);
  uint16_t execute() override;
  void endModal(uint16_t command) override;

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t flags, bool enable) override;
  size_t dataSize() const override;
  void getData(std::span<uint8_t> record) override;
  void setData(std::span<const uint8_t> record) override;
  // Asks every subview, newest first, and stops at the first refusal.
  bool valid(uint16_t command) override;
  // An event no view handled inside a modal run.
  virtual void eventError(Event& event);

 private:
  uint16_t execOwned(std::unique_ptr<View>& view);
  // Hands the event to `view` if it is one of ours and takes it in this phase.
  void deliver(View* view, Event& event);
  // The same for a view known to be ours.
  void deliverToMember(View& view, Event& event);
  View* findNext(bool backwards) const;

  std::vector<std::unique_ptr<View>> views_;
  View* current_ = nullptr;
  Phase phase_ = Phase::kFocused;
  uint16_t endState_ = 0;
};

}  // namespace toolkit
