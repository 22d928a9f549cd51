// SPDX-License-Identifier: GPL-3.0-or-later
// The BFO scale on the control panel: shown only in CW, its marker, keys, clicks and
// wheel, and the BFO byte of the frames its changes cause.
#include "panel/bfo_readout.h"

#include <gtest/gtest.h>

#include "panel/panel_fixture.h"

namespace pr2250 {
namespace {

using toolkit::kb::kLeft;
using toolkit::kb::kRight;

class BfoReadoutTest : public PanelTest {
 protected:
  // The panel in CW with the BFO scale focused.
  void startInCw(int32_t bfo) {
    PanelData data = ControlPanel::kInitialData;
    data.mode = 4;
    data.bfo = bfo;
    startWith(data);
    bfo_()->select();
    run();
  }
  BfoReadout* bfo_() { return panel->bfoReadout(); }
  std::string row(int y) { return screen.text(kBfoAt.x, kBfoAt.y + y, 15); }
  uint8_t attr(int x, int y) { return screen.attrAt(kBfoAt.x + x, kBfoAt.y + y); }
  // Columns of row 1 that show the marker.
  std::vector<int> markerColumns() {
    std::vector<int> at;
    for (int x = 0; x < 15; ++x) {
      if (screen.charAt(kBfoAt.x + x, kBfoAt.y + 1) == 0xB3 && attr(x, 1) == 0x2F) {
        at.push_back(x);
      }
    }
    return at;
  }
  // The BFO byte of each frame sent.
  std::vector<int> sentBfo() {
    std::vector<int> values;
    for (const Frame& f : frames()) values.push_back(f.at(7));
    return values;
  }
};

TEST_F(BfoReadoutTest, DrawsTheScaleWithTheMarkerInTheCentre) {
  startInCw(128);
  EXPECT_EQ(row(0),
            "\xDA\xC4"
            "BFO\xC4\xC4\xC2" +
                std::string(6, '\xC4') + "\xBF");
  EXPECT_EQ(row(2), "\xC0" + std::string(6, '\xC4') + "\xC1" + std::string(6, '\xC4') + "\xD9");
  EXPECT_EQ(screen.text(kBfoAt.x, kBfoAt.y + 1, 15), "\xB3      \xB3      \xB3");
  EXPECT_EQ(markerColumns(), std::vector<int>{7});
  for (int x = 0; x < 15; ++x) EXPECT_EQ(attr(x, 0), 0x7F) << x;
  for (int x = 1; x <= 13; ++x) EXPECT_EQ(attr(x, 1), x == 7 ? 0x2F : 0x1F) << x;
  EXPECT_EQ(attr(0, 1), 0x7F);
  EXPECT_EQ(attr(14, 1), 0x7F);
}

TEST_F(BfoReadoutTest, WithoutTheFocusTheBoxIsBlackOnGrey) {
  startInCw(128);
  panel->frequencyReadout()->select();
  run();
  for (int x : {0, 7, 14}) {
    EXPECT_EQ(attr(x, 0), 0x70) << x;
    EXPECT_EQ(attr(x, 2), 0x70) << x;
  }
  EXPECT_EQ(attr(7, 1), 0x2F);
}

TEST_F(BfoReadoutTest, TheMarkerStandsAtValueDivTwentyFromTheLeft) {
  const struct {
    int32_t value;
    int column;
  } cases[] = {{0, 1}, {19, 1}, {20, 2}, {128, 7}, {200, 11}, {239, 12}, {240, 13}, {255, 13}};
  for (const auto& c : cases) {
    startInCw(c.value);
    EXPECT_EQ(markerColumns(), std::vector<int>{c.column}) << c.value;
    EXPECT_EQ(bfo_()->marker(), c.column - 7) << c.value;
  }
}

TEST_F(BfoReadoutTest, LeftAndRightMoveTheValueByOneAndSendIt) {
  startInCw(128);
  key(kLeft);
  key(kLeft);
  key(kRight);
  EXPECT_EQ(bfo_()->value(), 127);
  EXPECT_EQ(sentBfo(), (std::vector<int>{127, 126, 127}));
  // Twenty presses move the marker one cell.
  startInCw(120);
  for (int i = 0; i < 19; ++i) key(kRight);
  EXPECT_EQ(markerColumns(), std::vector<int>{7});
  key(kRight);
  EXPECT_EQ(markerColumns(), std::vector<int>{8});
  EXPECT_EQ(frames().size(), 20u);
}

TEST_F(BfoReadoutTest, AtTheEndsLeftAndRightAreConsumedAndSendNothing) {
  for (const auto& [value, keyCode] : {std::pair{0, kLeft}, std::pair{255, kRight}}) {
    startInCw(value);
    toolkit::Event e = toolkit::Event::key(keyCode);
    bfo_()->handleEvent(e);
    EXPECT_EQ(e.what, toolkit::evNothing);
    EXPECT_EQ(bfo_()->value(), value);
    EXPECT_TRUE(frames().empty());
  }
}

// Given the scale shown but not focused, a notch up should move the BFO one step as Right
// does and a notch down as Left does, each in a frame, within 0..255, focusing nothing.
TEST_F(BfoReadoutTest, TheWheelMovesTheValueByOneAndSendsIt) {
  const struct {
    int32_t from;
    std::vector<int8_t> notches;
    std::vector<int> sent;
  } cases[] = {
      {128, {1, 1, -1}, {129, 130, 129}},
      {254, {1, 1}, {255}},
      {1, {-1, -1}, {0}},
  };
  for (const auto& c : cases) {
    startInCw(c.from);
    panel->frequencyReadout()->select();
    run();
    clearFrames();
    for (int8_t notch : c.notches) script.wheel({kBfoAt.x + 3, kBfoAt.y + 1}, notch);
    run();
    EXPECT_EQ(sentBfo(), c.sent) << c.from;
    EXPECT_EQ(bfo_()->value(), c.sent.back()) << c.from;
    EXPECT_TRUE(panel->frequencyReadout()->focused());
  }
}

TEST_F(BfoReadoutTest, AClickSetsTheValueOfTheCell) {
  const struct {
    int column;
    int32_t value;  // -1: unchanged
  } cases[] = {{7, 120}, {13, 240}, {1, 0}, {2, 20}, {0, -1}, {14, -1}};
  for (const auto& c : cases) {
    startInCw(77);
    panel->frequencyReadout()->select();
    click({kBfoAt.x + c.column, kBfoAt.y + 1});
    // The click selects the view whether or not it sets a value.
    EXPECT_TRUE(bfo_()->focused()) << c.column;
    if (c.value < 0) {
      EXPECT_EQ(bfo_()->value(), 77);
      EXPECT_TRUE(frames().empty());
    } else {
      EXPECT_EQ(bfo_()->value(), c.value) << c.column;
      EXPECT_EQ(sentBfo(), std::vector<int>{c.value}) << c.column;
      EXPECT_EQ(markerColumns(), std::vector<int>{c.column});
    }
  }
}

TEST_F(BfoReadoutTest, OutsideCwTheScaleIsHiddenButItsValueGoesIntoEveryFrame) {
  EXPECT_FALSE(bfo_()->getState(toolkit::sfVisible));
  EXPECT_EQ(screen.find("BFO"), std::nullopt);
  // Tab goes from the frequency readout straight to the mode cluster.
  key(toolkit::kb::kTab);
  EXPECT_TRUE(panel->modeCluster()->focused());
  PanelData data = ControlPanel::kInitialData;
  data.bfo = 99;
  startWith(data);
  key(toolkit::kb::kPgUp);
  EXPECT_EQ(sentBfo(), std::vector<int>{99});
}

TEST_F(BfoReadoutTest, SetDataPlacesTheMarkerButDoesNotRedraw) {
  startInCw(128);
  const uint64_t before = app->drawRequestCount();
  const std::array<uint8_t, 4> value{200, 0, 0, 0};
  bfo_()->setData(value);
  EXPECT_EQ(bfo_()->marker(), 4);
  EXPECT_EQ(app->drawRequestCount(), before);
  std::array<uint8_t, 4> back{};
  bfo_()->getData(back);
  EXPECT_EQ(back, value);
}

TEST_F(BfoReadoutTest, AValueOutsideTheScaleKeepsTheMarkerOnIt) {
  // Given a damaged record, should carry the value unchanged and draw inside the box.
  startInCw(1000);
  EXPECT_EQ(markerColumns(), std::vector<int>{13});
  EXPECT_EQ(screen.charAt(kBfoAt.x + 14, kBfoAt.y + 1), 0xB3);
  EXPECT_EQ(panel->panelData().bfo, 1000);
}

}  // namespace
}  // namespace pr2250
