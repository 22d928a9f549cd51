// SPDX-License-Identifier: GPL-3.0-or-later
// The receiver control panel end to end: keys and clicks in the console's tmux pane,
// the command frames read off the pseudo-terminal that stands in for the COM port.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<uint8_t>;

// The readout's digits as shown in the pane, e.g. "10.000.000".
std::string readoutText(const TmuxSession& tmux) {
  // The frequency readout's digit row: desktop row 3 under the menu bar, panel column 1.
  const std::vector<std::string> rows = tmux.screen();
  return rows.size() > 4 ? cellText(rows[4], 43, 10) : "";
}

// A console whose panel is drawn and ready for keys.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = &console_.start();
    ASSERT_TRUE(tmux_->waitFor("Alt-X Exit")) << tmux_->screenText();
    ASSERT_TRUE(focusThePanel(*tmux_)) << tmux_->screenText();
  }
  void TearDown() override {
    tmux_->sendKeys({"M-x"});
    EXPECT_EQ(tmux_->waitForExit(), 0);
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(PanelTest, TypedKilohertzGoOutAsOneFrameOnEnter) {
  // Given the start-up screen, should send nothing until Enter ends the entry, then one frame.
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "a frame went out at start-up";
  tmux_->typeText("14235.67");
  ASSERT_TRUE(tmux_->waitFor("14.235.670")) << tmux_->screenText();
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "a frame went out before Enter";
  tmux_->sendKeys({"Enter"});
  EXPECT_EQ(console_.line().read(kFrameWait, kFrameSize),
            (Bytes{0xBF, 0x67, 0x35, 0x42, 0xB1, 0x08, 0x00, 0x80}));
  EXPECT_TRUE(console_.line().read(kQuiet).empty());
}

TEST_F(PanelTest, ClickOnTheModeClusterSendsTheNewMode) {
  // The mode items stand on panel rows 3..8, i.e. screen rows 4..9, from column 57 on.
  struct Case {
    int row;
    const char* shown;
    uint8_t modeCode;
  };
  const Case cases[] = {{4, "(\xE2\x80\xA2)      U S B", 0x0C},
                        {8, "(\xE2\x80\xA2)       C W", 0x0D},
                        {5, "(\xE2\x80\xA2)      L S B", 0x09}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    tmux_->click(62, c.row);
    EXPECT_EQ(console_.line().read(kFrameWait, kFrameSize),
              (Bytes{0xBF, 0x00, 0x00, 0x00, 0xB1, c.modeCode, 0x00, 0x80}));
    EXPECT_TRUE(tmux_->waitFor(c.shown)) << tmux_->screenText();
    EXPECT_TRUE(console_.line().read(kQuiet).empty());
  }
}

TEST_F(PanelTest, ContinuousTuningRunsAtTheLinePaceAndStopsWithinAFrame) {
  // Given cursor digit 1, keypad plus should step 10 Hz per frame, 50 frames a second,
  // until another key arrives; then at most the frame already due may follow.
  tmux_->sendKeys({"KP+"});
  Bytes running = console_.line().read(kFrameWait, kFrameSize);
  ASSERT_GE(running.size(), kFrameSize) << "the run did not start";
  const Bytes second = console_.line().read(milliseconds(1000));
  running.insert(running.end(), second.begin(), second.end());
  const size_t framesPerSecond = second.size() / kFrameSize;
  EXPECT_GE(framesPerSecond, 25u) << "the run does not keep the line busy";
  EXPECT_LE(framesPerSecond, 56u) << "frames go out faster than the line carries them";

  tmux_->sendKeys({"q"});
  // Everything already on the line now went out before the key reached the console.
  const Bytes beforeStop = console_.line().read(milliseconds(1));
  const Bytes afterStop = console_.line().read(milliseconds(1000));
  running.insert(running.end(), beforeStop.begin(), beforeStop.end());
  running.insert(running.end(), afterStop.begin(), afterStop.end());

  EXPECT_LE(afterStop.size(), 2 * kFrameSize)
      << afterStop.size() / kFrameSize << " frames after the stop key";
  EXPECT_TRUE(console_.line().read(milliseconds(1000)).empty()) << "the run went on";
  ASSERT_EQ(running.size() % kFrameSize, 0u);

  // One frame per 10 Hz step from 10,000,000 Hz, the rest of the setting unchanged.
  for (size_t i = 0; i < running.size(); i += kFrameSize) {
    const uint8_t* f = running.data() + i;
    ASSERT_EQ(frameHertz(f), 10'000'000 + 10 * static_cast<int32_t>(i / kFrameSize + 1))
        << "frame " << i / kFrameSize;
    ASSERT_EQ((std::array<uint8_t, 5>{f[0], static_cast<uint8_t>(f[4] & 0xFC), f[5], f[6], f[7]}),
              (std::array<uint8_t, 5>{0xBF, 0xB0, 0x08, 0x00, 0x80}))
        << "frame " << i / kFrameSize;
  }
  // The readout stands where the receiver was sent last.
  const int32_t last = frameHertz(running.data() + running.size() - kFrameSize);
  const std::string shown = std::to_string(last);
  const std::string dotted = shown.substr(0, 2) + "." + shown.substr(2, 3) + "." + shown.substr(5);
  EXPECT_TRUE(tmux_->waitFor(dotted)) << readoutText(*tmux_) << " vs " << dotted;
  EXPECT_EQ(readoutText(*tmux_), dotted);
}

}  // namespace
}  // namespace e2e
