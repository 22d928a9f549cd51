// SPDX-License-Identifier: GPL-3.0-or-later
// The free-memory gadget: the figure right-aligned, and redrawn only when it changes.
#include "gadgets/heap_view.h"

#include <gtest/gtest.h>

#include "gadgets/test_gadget_app.h"
#include "platform/system/fake_heap_gauge.h"
#include "platform/toolkit/dialog.h"

namespace pr2250 {
namespace {

class HeapViewTest : public ::testing::Test {
 protected:
  std::string shownFigure() {
    app.flushScreen();
    return env.screen.text(70, 24, 9);
  }

  platform::FakeHeapGauge gauge{123456};
  const platform::ScopedHeapGauge installed{gauge};
  toolkit::HeadlessEnvironment env;
  GadgetApp app{env};
  HeapView& heap = *app.heap;
};

// Lowers the heap's figure while it is drawn, as the drawing's own allocations lower
// the process heap's; the test gives the memory back after each screen update.
class AllocatingWhileDrawn : public toolkit::View {
 public:
  AllocatingWhileDrawn(platform::FakeHeapGauge& gauge, int64_t whileDrawn)
      : View({0, 0, 1, 1}), gauge_(gauge), whileDrawn_(whileDrawn) {}
  void draw() override { gauge_.setFreeBytes(whileDrawn_); }

 private:
  platform::FakeHeapGauge& gauge_;
  int64_t whileDrawn_;
};

TEST_F(HeapViewTest, StartsAtZeroAndShowsTheFigureRightAligned) {
  EXPECT_EQ(HeapView({0, 0, 9, 1}).lastFree(), 0);
  app.idle();
  EXPECT_EQ(shownFigure(), "   123456");
  EXPECT_EQ(heap.lastFree(), 123456);
  gauge.setFreeBytes(7);
  heap.Update();
  EXPECT_EQ(shownFigure(), "        7");
  gauge.setFreeBytes(987654321);
  heap.Update();
  EXPECT_EQ(shownFigure(), "987654321");
}

TEST_F(HeapViewTest, QuietIdleCallsUpdateNothingThoughDrawingAllocates) {
  // Given a heap 4 KiB lower while the screen is drawn and a clock that stands still,
  // idle calls after the first should neither redraw nor update the screen, and the
  // figure shown should be the idle-time one.
  app.desktop()->insert(std::make_unique<AllocatingWhileDrawn>(gauge, 123456 - 4096));
  auto idleCall = [&] {
    app.idle();
    app.flushScreen();
    gauge.setFreeBytes(123456);
  };
  idleCall();
  const int presents = env.screen.presentCount();
  const uint64_t draws = app.drawRequestCount();
  for (int i = 0; i < 100; ++i) idleCall();
  EXPECT_EQ(env.screen.presentCount(), presents);
  EXPECT_EQ(app.drawRequestCount(), draws);
  EXPECT_EQ(env.screen.text(70, 24, 9), "   123456");
}

TEST_F(HeapViewTest, RedrawsOnlyWhenTheFigureChanges) {
  heap.Update();
  app.flushScreen();
  const uint64_t before = app.drawRequestCount();
  for (int i = 0; i < 100; ++i) heap.Update();
  EXPECT_EQ(app.drawRequestCount(), before);
  gauge.setFreeBytes(100000);
  heap.Update();
  EXPECT_EQ(app.drawRequestCount(), before + 1);
  app.flushScreen();
  heap.Update();
  EXPECT_EQ(app.drawRequestCount(), before + 1) << "the redraw stored the new figure";
  EXPECT_EQ(heap.lastFree(), 100000);
}

TEST_F(HeapViewTest, FigureBeyondThirtyTwoBitsIsHeldAtTheLargest) {
  gauge.setFreeBytes(int64_t{1} << 40);
  heap.Update();
  EXPECT_EQ(heap.lastFree(), INT32_MAX);
}

// Given the process heap, opening and closing a dialog should move the figure shown.
TEST(HeapViewProcessTest, FollowsADialogOpenedAndClosed) {
  toolkit::HeadlessEnvironment env;
  GadgetApp app{env};
  app.heap->Update();
  const int32_t idle = app.heap->lastFree();
  auto* dialog = app.desktop()->insert(
      std::make_unique<toolkit::Dialog>(toolkit::Rect{0, 0, 40, 10}, "PRESET VALUES"));
  if (platform::freeHeapBytes() == idle) GTEST_SKIP() << "allocator statistics not available";
  const uint64_t before = app.drawRequestCount();
  app.heap->Update();
  EXPECT_GT(app.drawRequestCount(), before);
  const int32_t open = app.heap->lastFree();
  EXPECT_LT(open, idle);
  app.desktop()->destroy(dialog);
  app.collectGarbage();
  app.heap->Update();
  app.flushScreen();
  EXPECT_GT(app.heap->lastFree(), open) << "the dialog's memory came back";
}

}  // namespace
}  // namespace pr2250
