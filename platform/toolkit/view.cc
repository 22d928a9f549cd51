// SPDX-License-Identifier: GPL-3.0-or-later
// The base view: geometry, palette lookup, clipped writes and the state changes
// that all views share.
#include "platform/toolkit/view.h"

#include <algorithm>

#include "platform/toolkit/canvas.h"
#include "platform/toolkit/group.h"
#include "platform/toolkit/session.h"

namespace toolkit {
// The session is not stored in each view but looked up from the root, so it follows a view that is
// inserted elsewhere. A root without one gives nullptr, and the helpers below then do nothing.
Session* View::session() const {
  const View* root = this;
  while (root->owner_ != nullptr) root = root->owner_;
  return root->ownSession();
}

Application* View::application() {
  View* root = this;
  while (root->owner_ != nullptr) root = root->owner_;
  return root->asApplication();
}

void View::requestScreenUpdate() {
  if (Session* s = session()) s->requestScreenUpdate();
}

void View::damageScreenArea(const Rect& area) {
  if (Session* s = session()) s->damageScreenArea(area);
}

void View::requestCursorUpdate() {
  if (Session* s = session()) s->requestCursorUpdate();
}

bool View::terminationRequested() const {
  const Session* s = session();
  return s != nullptr && s->terminationRequested();
}

void View::countDrawRequest() {
  if (Session* s = session()) s->countDrawRequest();
}

View::View(const Rect& bounds) : bounds_(bounds) {}

View::~View() = default;

// Sets the bounds without checking them; locate() is the way in that applies the size limits.
// Overrides must call this one, or the new bounds are never stored.
void View::changeBounds(const Rect& bounds) {
  bounds_ = bounds;
  countDrawRequest();
  // What the view covered before shows again, and its shadow moves.
  requestScreenUpdate();
}

void View::moveTo(int x, int y) { locate(Rect{x, y, x + size().x, y + size().y}); }

void View::growTo(int width, int height) {
  locate(Rect{bounds_.left, bounds_.top, bounds_.left + width, bounds_.top + height});
}

// Only the size is limited, and the left top corner stays where it was asked for: with an owner 80
// wide, a request from 5 to 105 becomes 5 to 85. The position may therefore lie outside the owner.
void View::locate(Rect r) {
  Point min, max;
  sizeLimits(min, max);
  r.right = r.left + std::clamp(r.width(), min.x, max.x);
  r.bottom = r.top + std::clamp(r.height(), min.y, max.y);
  if (r != bounds_) {
    changeBounds(r);
    requestScreenUpdate();
  }
}

// locate() passes these to std::clamp, so an override must keep min no larger than max.
void View::sizeLimits(Point& min, Point& max) const {
  min = {0, 0};
  max = owner_ != nullptr ? owner_->size() : Point{INT16_MAX, INT16_MAX};
}

// Adds this view's origin and those of all its owners. A view at (3,2) in a window at (10,5) under
// a root at (0,0) maps its (0,0) to (13,7); makeLocal() subtracts the same origins.
Point View::makeGlobal(Point local) const {
  for (const View* v = this; v != nullptr; v = v->owner_) local = local + v->origin();
  return local;
}

Point View::makeLocal(Point global) const {
  for (const View* v = this; v != nullptr; v = v->owner_) global = global - v->origin();
  return global;
}

bool View::mouseInView(Point global) const { return getExtent().contains(makeLocal(global)); }

// Tests only the view's own flag and rectangle; a view lying on top of it is not considered.
bool View::containsMouse(const Event& event) const {
  return getState(sfVisible) && mouseInView(event.mouse.where);
}

void View::draw() {
  DrawBuffer b;
  b.moveChar(0, ' ', getColor(1), size().x);
  writeLine(0, 0, size().x, size().y, b);
}

void View::drawView() { drawPart(getExtent()); }

// Nothing is painted here: the area is clipped to the view, moved to screen coordinates and
// marked, and draw() runs when the screen is composed. The request is counted even when the view
// is hidden.
void View::drawPart(const Rect& area) {
  countDrawRequest();
  if (!exposed()) return;
  const Point at = makeGlobal({0, 0});
  damageScreenArea(area.intersected(getExtent()).moved(at.x, at.y));
}

Rect View::drawnArea() const {
  if (canvas_ == nullptr) return getExtent();
  const Point at = canvas_->origin();
  // The canvas clip is in screen coordinates, so it is moved back by the canvas origin before it
  // is compared with the extent.
  return canvas_->clip().moved(-at.x, -at.y).intersected(getExtent());
}

// One hidden owner hides everything inside it. Being covered by another view does not count as
// hidden.
bool View::exposed() const {
  for (const View* v = this; v != nullptr; v = v->owner_) {
    if (!v->getState(sfVisible)) return false;
  }
  return true;
}

// Carries the index up through the palettes of the view and its owners; a view with an empty
// palette passes it on unchanged. In a window whose palette starts 9, 10, 11, index 3 becomes 11,
// which its owner then looks up. What leaves the root is the attribute. An index of 0 or past a
// palette's end gives kErrorAttr, which makes a wrong index visible.
uint8_t View::getColor(uint8_t index) const {
  for (const View* v = this; v != nullptr; v = v->owner_) {
    const Palette p = v->getPalette();
    if (p.empty()) continue;
    if (index == 0 || index > p.size()) return kErrorAttr;
    index = p[index - 1];
    if (index == 0) return kErrorAttr;
  }
  return index;
}

uint16_t View::getColor2(uint16_t indices) const {
  return static_cast<uint16_t>(getColor(static_cast<uint8_t>(indices >> 8)) << 8 |
                               getColor(static_cast<uint8_t>(indices & 0xFF)));
}

// The cells lie row after row with no gap, so the caller must supply w * h of them. Outside
// composing there is no canvas and the call does nothing.
void View::writeBuf(int x, int y, int w, int h, const Cell* cells) {
  if (canvas_ == nullptr) return;
  for (int row = 0; row < h; ++row) canvas_->put(*this, x, y + row, cells + row * w, w);
}

// Writes the same buffer row h times, which lets one prepared line fill a whole block, as draw()
// does above.
void View::writeLine(int x, int y, int w, int h, const DrawBuffer& buffer) {
  if (canvas_ == nullptr) return;
  for (int row = 0; row < h; ++row) canvas_->put(*this, x, y + row, buffer.row(w), w);
}

void View::writeChar(int x, int y, uint8_t ch, uint8_t attr, int count) {
  DrawBuffer b;
  b.moveChar(0, ch, attr, count);
  writeLine(x, y, count, 1, b);
}

void View::writeStr(int x, int y, std::string_view text, uint8_t attr) {
  DrawBuffer b;
  const int n = b.moveStr(0, text, attr);
  writeLine(x, y, n, 1, b);
}

void View::setCursor(int x, int y) {
  cursor_ = {x, y};
  if (getState(sfCursorVis)) requestCursorUpdate();
}

// Overrides call this first and then look at event.what again: a click that only selects the view
// is cleared here, unless ofFirstClick lets it through to be handled as well.
void View::handleEvent(Event& event) {
  if (event.what == evMouseDown && !getState(sfSelected) && !getState(sfDisabled) &&
      (options & ofSelectable) != 0) {
    select();
    if ((options & ofFirstClick) == 0) clearEvent(event);
  }
}

void View::clearEvent(Event& event) {
  event.what = evNothing;
  event.handledBy = this;
}

// The request climbs from owner to owner until an override supplies an event; a root without one
// hands back an empty event.
void View::getEvent(Event& event) {
  if (owner_ != nullptr) {
    owner_->getEvent(event);
  } else {
    event = Event{};
  }
}

void View::putEvent(const Event& event) {
  if (owner_ != nullptr) owner_->putEvent(event);
}

bool View::eventAvail() { return owner_ != nullptr && owner_->eventAvail(); }

bool View::mouseEvent(Event& event, uint16_t mask) {
  // Events outside the mask are read and dropped while the button is held, so keys pressed during
  // a drag do not act afterwards.
  do {
    getEvent(event);
    // Once the session must end (a signal, a hang-up, the end of input) no release will
    // come: the loop ends as on a release off the screen, where nothing is chosen.
    if (terminationRequested()) {
      event = Event{};
      event.what = evMouseUp;
      event.mouse.where = kOffScreen;
      return false;
    }
  } while ((event.what & (mask | evMouseUp)) == 0);
  return event.what != evMouseUp;
}

void View::getData(std::span<uint8_t>) {}
void View::setData(std::span<const uint8_t>) {}
bool View::valid(uint16_t) { return true; }

void View::setState(uint16_t flags, bool enable) {
  const uint16_t before = state_;
  state_ = enable ? (state_ | flags) : (state_ & ~flags);
  // Without an owner the flags are stored but nothing is redrawn or announced, so a constructor
  // may set them before the view is inserted. An unchanged state stops here too, which avoids
  // repeated focus broadcasts.
  if (owner_ == nullptr || before == state_) return;
  if ((flags & sfVisible) != 0) {
    requestScreenUpdate();
    // A hidden modal view keeps the focus: it still runs and takes the keys.
    if (!enable && owner_->current() == this && !getState(sfModal)) owner_->resetCurrent();
  }
  // Other views show the focus, the selection and what is enabled (labels, frames,
  // the status line): all is composed again.
  if ((flags & sfFocused) != 0) {
    drawView();
    requestScreenUpdate();
    // Sent after state_ has changed, so a receiver that asks this view for its state gets the new
    // one.
    message(owner_, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
  if ((flags & (sfDisabled | sfActive | sfSelected)) != 0) {
    drawView();
    requestScreenUpdate();
  }
  if ((flags & (sfCursorVis | sfCursorIns)) != 0) drawView();
}

void View::show() {
  if (!getState(sfVisible)) setState(sfVisible, true);
}

void View::hide() {
  if (getState(sfVisible)) setState(sfVisible, false);
}

// The view is raised before it becomes current. A view that is not selectable or has no owner is
// left as it is.
void View::select() {
  if ((options & ofSelectable) == 0 || owner_ == nullptr) return;
  if ((options & ofTopSelect) != 0) owner_->bringToFront(this);
  owner_->setCurrent(this, SelectMode::kNormal);
}

void View::endModal(uint16_t command) {
  View* top = topView();
  // The test against this ends the forwarding: without it, a view that is its own topView() would
  // call itself for ever.
  if (top != nullptr && top != this) top->endModal(command);
}

// The search starts at the view itself, so a modal view returns itself.
View* View::topView() {
  View* v = this;
  while (v->owner_ != nullptr && !v->getState(sfModal)) v = v->owner_;
  return v;
}

// Runs the receiver's handler before returning, without the event queue. A receiver answers by
// calling clearEvent(), which sets both evNothing and handledBy; an event left uncleared gives
// nullptr.
View* message(View* receiver, uint16_t what, uint16_t command, void* info) {
  if (receiver == nullptr) return nullptr;
  Event event;
  event.what = what;
  event.message = {command, info};
  receiver->handleEvent(event);
  return event.what == evNothing ? event.handledBy : nullptr;
}

}  // namespace toolkit
