// SPDX-License-Identifier: GPL-3.0-or-later
// Subview management, the three-phase event routing, focus movement, data
// records and modal runs of groups.
#include "platform/toolkit/group.h"

#include <algorithm>
#include <array>

#include "platform/toolkit/canvas.h"
#include "platform/toolkit/session.h"

namespace toolkit {
namespace {

// A group keeps its subviews in one vector from back to front, and draws them, routes events to
// them, moves the focus among them and runs one of them modally. Mouse hits and the choice of a
// new current view search from the front end, while drawing and data records go from the back.
// handleEvent() sets phase_ before each pass and deliverToMember() filters by it. Handlers may
// insert or remove views, so forEach() and valid() walk a snapshot and check with contains()
// before each call.
bool focusable(const View& v) {
  return (v.state() & (sfVisible | sfDisabled)) == sfVisible && (v.options & ofSelectable) != 0;
}

// A subview with ofFramed gets a single line around it, in the owner's frame colour.
void drawFrameAround(Canvas& canvas, const View& owner, const Rect& r, uint8_t attr) {
  const Rect f = r.grown(1, 1);
  std::vector<Cell> row(static_cast<size_t>(f.width()), Cell{0xC4, attr});
  row.front().ch = 0xDA;
  row.back().ch = 0xBF;
  // The frame is put in the owner's name, so ownerAt() gives the group for these cells, not the
  // framed view.
  canvas.put(owner, f.left, f.top, row.data(), f.width());
  row.front().ch = 0xC0;
  row.back().ch = 0xD9;
  canvas.put(owner, f.left, f.bottom - 1, row.data(), f.width());
  const Cell side{0xB3, attr};
  for (int y = r.top; y < r.bottom; ++y) {
    canvas.put(owner, f.left, y, &side, 1);
    canvas.put(owner, f.right - 1, y, &side, 1);
  }
}

}  // namespace

Group::Group(const Rect& bounds) : View(bounds) {
  options |= ofSelectable;
  // Every kind of event is let in, because the subviews' own masks are applied later in
  // deliverToMember().
  eventMask = 0xFFFF;
}

Group::~Group() {
  current_ = nullptr;
  // Subviews go newest first, so later views never outlive what they point at.
  while (!views_.empty()) views_.pop_back();
}

View* Group::insertView(std::unique_ptr<View> view) {
  View* v = view.get();
  if ((v->options & ofCenterX) != 0) {
    // The old left edge is cancelled out: a view 30 wide in a group 80 wide lands at column 25
    // wherever it was.
    v->bounds_ = v->bounds_.moved((size().x - v->size().x) / 2 - v->bounds_.left, 0);
  }
  if ((v->options & ofCenterY) != 0) {
    v->bounds_ = v->bounds_.moved(0, (size().y - v->size().y) / 2 - v->bounds_.top);
  }
  v->owner_ = this;
  views_.push_back(std::move(view));
  // setState() passes sfActive to the subviews present at that moment, so a later one has to be
  // told here.
  if (getState(sfActive)) v->setState(sfActive, true);
  // A new window comes to the front with the focus.
  if ((v->options & ofTopSelect) != 0 && focusable(*v)) setCurrent(v, SelectMode::kNormal);
  requestScreenUpdate();
  return v;
}

std::unique_ptr<View> Group::remove(View* view) {
  auto it = std::find_if(views_.begin(), views_.end(),
                         [view](const std::unique_ptr<View>& p) { return p.get() == view; });
  if (it == views_.end()) return nullptr;
  if (current_ == view) {
    // The view loses focus and selection while it is still in the group and has its owner.
    setCurrent(nullptr, SelectMode::kNormal);
  }
  std::unique_ptr<View> taken = std::move(*it);
  views_.erase(it);
  taken->owner_ = nullptr;
  // This waits until the view has left the list, or resetCurrent() could pick it again.
  if (current_ == nullptr) resetCurrent();
  requestScreenUpdate();
  return taken;
}

void Group::destroy(View* view) {
  std::unique_ptr<View> taken = remove(view);
  if (Session* s = session(); taken != nullptr && s != nullptr) {
    // The view's own handler may be what is running, so the session holds on to it for now.
    // Without a session it is deleted when this function returns.
    s->keepUntilCollected(std::move(taken));
  }
}

bool Group::contains(const View* view) const {
  return std::any_of(views_.begin(), views_.end(),
                     [view](const std::unique_ptr<View>& p) { return p.get() == view; });
}

void Group::setCurrent(View* view, SelectMode mode) {
  if (current_ == view) return;
  View* old = current_;
  if (old != nullptr && getState(sfFocused)) old->setState(sfFocused, false);
  // kEnter leaves the old view selected and kLeave does not select the new one again.
  // execSubview() uses them as a pair, so the view under a modal one stays selected throughout.
  if (mode != SelectMode::kEnter && old != nullptr) old->setState(sfSelected, false);
  current_ = view;
  if (mode != SelectMode::kLeave && view != nullptr) view->setState(sfSelected, true);
  if (view != nullptr && getState(sfFocused)) view->setState(sfFocused, true);
}

void Group::resetCurrent() {
  View* candidate = nullptr;
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    if (focusable(**it)) {
      candidate = it->get();
      break;
    }
  }
  setCurrent(candidate, SelectMode::kNormal);
}

View* Group::findNext(bool backwards) const {
  const int n = static_cast<int>(views_.size());
  if (n == 0) return nullptr;
  int start = -1;
  for (int i = 0; i < n; ++i) {
    if (views_[i].get() == current_) start = i;
  }
  // With no current view the start is chosen so that the first step lands on an end of the list:
  // index 0 forwards, n - 1 backwards.
  if (start < 0) start = backwards ? 0 : n - 1;
  int i = start;
  // After n steps the walk is back at its start, so a current view that is the only focusable one
  // is returned itself.
  for (int step = 0; step < n; ++step) {
    i = backwards ? (i + n - 1) % n : (i + 1) % n;
    if (focusable(*views_[i])) return views_[i].get();
  }
  return nullptr;
}

void Group::selectNext(bool backwards) {
  View* next = findNext(backwards);
  if (next != nullptr) next->select();
}

void Group::bringToFront(View* view) {
  auto it = std::find_if(views_.begin(), views_.end(),
                         [view](const std::unique_ptr<View>& p) { return p.get() == view; });
  if (it == views_.end() || it + 1 == views_.end()) return;
  // The others keep their order: moving b in a, b, c, d gives a, c, d, b.
  std::rotate(it, it + 1, views_.end());
  requestScreenUpdate();
}

void Group::sendToBack(View* view) {
  auto it = std::find_if(views_.begin(), views_.end(),
                         [view](const std::unique_ptr<View>& p) { return p.get() == view; });
  if (it == views_.end()) return;
  // Moving c in a, b, c, d gives c, a, b, d.
  std::rotate(views_.begin(), it, it + 1);
  requestScreenUpdate();
}

View* Group::firstThat(const std::function<bool(View&)>& test) const {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    if (test(**it)) return it->get();
  }
  return nullptr;
}

void Group::forEach(const std::function<void(View&)>& action) const {
  // The views as they were at the start, on the stack for a group of common size: an
  // event passes through every group on its way, twice.
  constexpr size_t kOnStack = 64;
  std::array<View*, kOnStack> onStack;
  std::vector<View*> onHeap;
  const size_t count = views_.size();
  View** snapshot = onStack.data();
  if (count > kOnStack) {
    onHeap.resize(count);
    snapshot = onHeap.data();
  }
  for (size_t i = 0; i < count; ++i) snapshot[i] = views_[count - 1 - i].get();
  for (size_t i = 0; i < count; ++i) {
    // Unless an action inserted or removed views, each is still where it was.
    View* v = snapshot[i];
    const bool inPlace = views_.size() == count && views_[count - 1 - i].get() == v;
    // A view that an earlier action removed is skipped, and one inserted meanwhile is not visited.
    if (inPlace || contains(v)) action(*v);
  }
}

void Group::draw() {
  Canvas* canvas = canvas_;
  // paint() sets canvas_ just for the length of draw(); without it there is nowhere to draw.
  if (canvas == nullptr) return;
  const Point origin = canvas->origin();
  const Rect clip = canvas->clip();
  for (size_t i = 0; i < views_.size(); ++i) {
    View& v = *views_[i];
    if (!v.getState(sfVisible)) continue;
    const Point at = origin + v.origin();
    // The frame is given relative to this group, as put() adds the origin, whereas paint() and
    // shade() take screen coordinates.
    if ((v.options & ofFramed) != 0) drawFrameAround(*canvas, *this, v.getBounds(), getColor(1));
    canvas->paint(v, at, clip);
    if (v.getState(sfShadow)) {
      const Rect own{at.x, at.y, at.x + v.size().x, at.y + v.size().y};
      // For a view over columns 10 to 29 and rows 5 to 9, this darkens columns 30 and 31 in rows 6
      // to 10, and the next call columns 12 to 29 in row 10.
      canvas->shade({own.right, own.top + 1, own.right + 2, own.bottom + 1}, clip);
      canvas->shade({own.left + 2, own.bottom, own.right, own.bottom + 1}, clip);
    }
  }
}

void Group::deliver(View* view, Event& event) {
  if (view != nullptr && contains(view)) deliverToMember(*view, event);
}

void Group::deliverToMember(View& view, Event& event) {
  // Disabled views miss mouse, key and command events but still get broadcasts.
  if (view.getState(sfDisabled) && (event.what & (kPositionalEvents | kFocusedEvents)) != 0) {
    return;
  }
  if (phase_ == Phase::kPreProcess && (view.options & ofPreProcess) == 0) return;
  if (phase_ == Phase::kPostProcess && (view.options & ofPostProcess) == 0) return;
  if ((event.what & view.eventMask) != 0) view.handleEvent(event);
}

void Group::handleEvent(Event& event) {
  View::handleEvent(event);
  if ((event.what & kFocusedEvents) != 0) {
    phase_ = Phase::kPreProcess;
    // Once what is evNothing it matches no eventMask, so the remaining passes reach nobody. An
    // event left as it is can reach the current view in more than one pass if its options ask for
    // that.
    forEach([&](View& v) { deliverToMember(v, event); });
    phase_ = Phase::kFocused;
    deliver(current_, event);
    phase_ = Phase::kPostProcess;
    forEach([&](View& v) { deliverToMember(v, event); });
    phase_ = Phase::kFocused;
  } else if ((event.what & kPositionalEvents) != 0) {
    // A hidden group (a modal dialog hidden while it keeps the keyboard) shows nothing
    // to click on.
    if (!getState(sfVisible)) return;
    phase_ = Phase::kFocused;
    // The frontmost view under the mouse is the only candidate: if it is disabled, the event does
    // not fall through to one behind it.
    deliver(firstThat([&](View& v) { return v.containsMouse(event); }), event);
  } else if (event.what != evNothing) {
    phase_ = Phase::kFocused;
    forEach([&](View& v) { deliverToMember(v, event); });
  }
}

void Group::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  if ((flags & (sfActive | sfDragging)) != 0) {
    forEach([&](View& v) { v.setState(flags & (sfActive | sfDragging), enable); });
  }
  if ((flags & sfFocused) != 0 && current_ != nullptr) current_->setState(sfFocused, enable);
}

size_t Group::dataSize() const {
  size_t n = 0;
  for (const auto& v : views_) n += v->dataSize();
  return n;
}

void Group::getData(std::span<uint8_t> record) {
  size_t offset = 0;
  for (const auto& v : views_) {
    const size_t n = v->dataSize();
    if (n == 0) continue;
    // A short record ends the copy at the first view that does not fit whole: with sizes 2, 4 and
    // 2 and a record of 5 bytes, only the first 2 are written.
    if (offset + n > record.size()) return;
    v->getData(record.subspan(offset, n));
    offset += n;
  }
}

void Group::setData(std::span<const uint8_t> record) {
  size_t offset = 0;
  // The record follows the order of views_, which bringToFront() and sendToBack() change, so the
  // same bytes would then go to other views.
  for (const auto& v : views_) {
    const size_t n = v->dataSize();
    if (n == 0) continue;
    if (offset + n > record.size()) return;
    v->setData(record.subspan(offset, n));
    offset += n;
  }
}

bool Group::valid(uint16_t command) {
  std::vector<View*> newestFirst;
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) newestFirst.push_back(it->get());
  for (View* v : newestFirst) {
    if (contains(v) && !v->valid(command)) return false;
  }
  return true;
}

void Group::eventError(Event& event) {
  if (owner() != nullptr) owner()->eventError(event);
}

uint16_t Group::execute() {
  for (;;) {
    endState_ = 0;
    do {
      // Termination ends the run at once as a cancel, without asking valid().
      if (terminationRequested()) return endState_ = cmCancel;
      Event event;
      getEvent(event);
      handleEvent(event);
      if (event.what != evNothing) eventError(event);
    } while (endState_ == 0);
    // A refused command starts the loop again with endState_ back at 0.
    if (endState_ == cmCancel || valid(endState_)) break;
  }
  return endState_;
}

void Group::endModal(uint16_t command) {
  if (getState(sfModal)) {
    // This only marks the end; execute() notices it after the current event has been handled.
    endState_ = command;
  } else {
    View::endModal(command);
  }
}

uint16_t Group::execSubview(View* view) {
  if (view == nullptr) return cmCancel;
  const uint16_t savedOptions = view->options;
  View* savedCurrent = current_;
  // Without ofSelectable the view fails focusable(), so resetCurrent() and findNext() pass it over
  // during the run.
  view->options &= ~ofSelectable;
  view->setState(sfModal, true);
  setCurrent(view, SelectMode::kEnter);
  Session* s = session();
  if (s != nullptr) s->enterModal();
  const uint16_t result = view->execute();
  if (s != nullptr) s->leaveModal();
  if (savedCurrent != nullptr && !contains(savedCurrent)) savedCurrent = nullptr;
  // If the run removed the view, its pointer may be dead and must not be touched.
  if (contains(view)) {
    setCurrent(savedCurrent, SelectMode::kLeave);
    view->setState(sfModal, false);
    view->options = savedOptions;
  }
  return result;
}

uint16_t Group::execOwned(std::unique_ptr<View>& view) {
  if (view == nullptr) return cmCancel;
  // Read before insertView(), which may make the new view current. execSubview() would then save
  // that view as the current one, so the earlier one has to be restored below.
  View* previous = current_;
  View* v = insertView(std::move(view));
  const uint16_t result = execSubview(v);
  // The view that was current (a modal dialog under a message box) gets its
  // selection and the focus back before this one goes, so that no other view is
  // picked in between.
  if (previous != nullptr && previous != v && contains(previous) && previous->getState(sfVisible)) {
    setCurrent(previous, SelectMode::kNormal);
  }
  // The caller gets the view back, or an empty pointer if the run already took it out of the
  // group.
  view = remove(v);
  if (view != nullptr) view->setState(sfSelected, false);
  return result;
}

}  // namespace toolkit
