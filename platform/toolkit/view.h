// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every window and control: bounds, state, options, drawing into the
// screen model, event handling and data transfer, each an overridable operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/toolkit/draw_buffer.h"
#include "platform/toolkit/event.h"
#include "platform/toolkit/geometry.h"
#include "platform/toolkit/screen.h"

namespace toolkit {

class Group;
class Canvas;
class Session;
class Application;

// State flags.
inline constexpr uint16_t sfVisible = 0x0001;
inline constexpr uint16_t sfCursorVis = 0x0002;
inline constexpr uint16_t sfCursorIns = 0x0004;
inline constexpr uint16_t sfShadow = 0x0008;
inline constexpr uint16_t sfActive = 0x0010;
inline constexpr uint16_t sfSelected = 0x0020;
inline constexpr uint16_t sfFocused = 0x0040;
inline constexpr uint16_t sfDragging = 0x0080;
inline constexpr uint16_t sfDisabled = 0x0100;
inline constexpr uint16_t sfModal = 0x0200;

// Options.
inline constexpr uint16_t ofSelectable = 0x0001;
inline constexpr uint16_t ofTopSelect = 0x0002;   // selecting brings it to the front
inline constexpr uint16_t ofFirstClick = 0x0004;  // the click that selects is handled too
inline constexpr uint16_t ofFramed = 0x0008;
inline constexpr uint16_t ofPreProcess = 0x0010;   // sees focused events before the focus
inline constexpr uint16_t ofPostProcess = 0x0020;  // sees focused events after the focus
// Draws what other views hold (the focused entry of a list, the chosen port): composed
// again whenever any part of the screen is.
inline constexpr uint16_t ofShowsOthers = 0x0040;
inline constexpr uint16_t ofCenterX = 0x0100;  // centred horizontally on insertion
inline constexpr uint16_t ofCenterY = 0x0200;  // centred vertically on insertion
inline constexpr uint16_t ofCentered = 0x0300;

// A palette maps a view's colour indices (1-based) to its owner's; the
// application's palette maps them to attributes.
using Palette = std::span<const uint8_t>;
inline constexpr uint8_t kErrorAttr = 0xCF;

class View {
 public:
  explicit View(const Rect& bounds);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // This view as a group of views, or nullptr: cheaper than a cast where every view
  // of the screen is walked.
  virtual Group* asGroup() { return nullptr; }
  virtual const Group* asGroup() const { return nullptr; }

  // Geometry. Bounds are relative to the owner.
  Rect getBounds() const { return bounds_; }
  Rect getExtent() const { return {0, 0, bounds_.width(), bounds_.height()}; }
  Point size() const { return bounds_.size(); }
  Point origin() const { return bounds_.topLeft(); }
  virtual void changeBounds(const Rect& bounds);
  void moveTo(int x, int y);
  void growTo(int width, int height);
  // Changes the bounds within the size limits.
  void locate(Rect bounds);
  virtual void sizeLimits(Point& min, Point& max) const;
  Point makeGlobal(Point local) const;
  Point makeLocal(Point global) const;
  bool mouseInView(Point global) const;
  bool containsMouse(const Event& event) const;

  // Drawing. draw() is called by the toolkit while it composes the screen; a view
  // that changed calls drawView() to have the screen composed again, or drawPart() with
  // the area (in its own coordinates) that changed.
  virtual void draw();
  void drawView();
  void drawPart(const Rect& area);
  // Inside draw(): the part of the view being composed, in its own coordinates; what
  // lies outside it need not be made. Outside draw(): the whole view.
  Rect drawnArea() const;
  bool exposed() const;
  virtual Palette getPalette() const { return {}; }
  uint8_t getColor(uint8_t index) const;
  // Two indices (high and low byte) mapped to two attributes.
  uint16_t getColor2(uint16_t indices) const;
  void writeBuf(int x, int y, int w, int h, const Cell* cells);
  void writeLine(int x, int y, int w, int h, const DrawBuffer& buffer);
  void writeChar(int x, int y, uint8_t ch, uint8_t attr, int count);
  void writeStr(int x, int y, std::string_view text, uint8_t attr);

  // The text cursor, shown where the focused view puts it.
  void setCursor(int x, int y);
  Point cursor() const { return cursor_; }
  void showCursor() { setState(sfCursorVis, true); }

  // Events.
  virtual void handleEvent(Event& event);
  // Marks the event handled by this view.
  void clearEvent(Event& event);
  virtual void getEvent(Event& event);
  virtual void putEvent(const Event& event);
  // The pending-event test: true when an event waits; when none does, the
  // application's idle work runs. Never blocks.
  virtual bool eventAvail();
  // Reads events until one of `mask` or a mouse-up; false on the mouse-up. When the
  // session must end meanwhile, false with a mouse-up at kOffScreen.
  bool mouseEvent(Event& event, uint16_t mask);
  static constexpr Point kOffScreen{-1, -1};
  uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

  // Data transfer: a record of dataSize() bytes.
  virtual size_t dataSize() const { return 0; }
  virtual void getData(std::span<uint8_t> record);
  virtual void setData(std::span<const uint8_t> record);
  // May the command end the view's run (0: is the new view usable)?
  virtual bool valid(uint16_t command);

  // State.
  virtual void setState(uint16_t flags, bool enable);
  bool getState(uint16_t flags) const { return (state_ & flags) == flags; }
  uint16_t state() const { return state_; }
  uint16_t options = 0;
  uint16_t helpCtx = 0;
  void show();
  void hide();
  void select();
  bool focused() const { return getState(sfFocused); }
  void enable(bool enabled) { setState(sfDisabled, !enabled); }

  // Modal runs.
  virtual uint16_t execute() { return cmCancel; }
  virtual void endModal(uint16_t command);
  // The innermost modal view that owns this one, or the root.
  View* topView();

  Group* owner() const { return owner_; }

  // Asks for the whole screen to be composed again: a view came, went, moved, showed,
  // hid or took the focus.
  void requestScreenUpdate();
  // Asks for `area` (screen coordinates) to be composed again; drawView does it for a view.
  void damageScreenArea(const Rect& area);
  // Asks for the screen to be shown again, for the cursor's sake.
  void requestCursorUpdate();
  // True once the session of this view's application must end: modal runs and loops
  // waiting for a release return.
  bool terminationRequested() const;
  // The application this view is in, or nullptr outside one.
  Application* application();

 protected:
  // What the views of this one's application share, or nullptr outside an application.
  Session* session() const;
  // The session a root view holds: only the application has one.
  virtual Session* ownSession() const { return nullptr; }
  // A root view that is an application.
  virtual Application* asApplication() { return nullptr; }

 private:
  friend class Group;
  friend class Canvas;

  void countDrawRequest();

  Group* owner_ = nullptr;
  Rect bounds_;
  Point cursor_;
  uint16_t state_ = sfVisible;
  Canvas* canvas_ = nullptr;  // set only while the screen is composed
};

// Delivers one event to `receiver` at once; returns the view that handled it.
View* message(View* receiver, uint16_t what, uint16_t command, void* info = nullptr);

}  // namespace toolkit
