// SPDX-License-Identifier: GPL-3.0-or-later
// Finding in the database window end to end: Ctrl+F, a word of a comment, Enter, Esc,
// then Tune sends the entry found; F3 finds the next one; a number finds the nearest.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "database/database_fixtures.h"
#include "e2e/console.h"
#include "e2e/frames.h"

namespace e2e {
namespace {

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using pr2250::fixtures::Record;
    console_.dir().write(
        "LISTFREQ.HRD",
        pr2250::fixtures::Concat(
            {Record(3'000'000, "AM"), Record(5'505'000, "USB", 0, "Shannon VOLMET"),
             Record(6'000'000, "AM"), Record(8'957'000, "USB", 0, "Shannon Volmet night"),
             Record(10'000'000, "CW")}));
    tmux_ = &console_.start();
    ASSERT_TRUE(tmux_->waitFor("3.000.000  AM")) << tmux_->screenText();
  }
  int32_t nextHertz() {
    const std::vector<uint8_t> frame = console_.line().read(kFrameWait, kFrameSize);
    return frame.size() == kFrameSize ? frameHertz(frame.data()) : -1;
  }

  Console console_;
  TmuxSession* tmux_ = nullptr;
};

TEST_F(FindTest, ACommentWordFoundThenTuneSendsItAndF3FindsTheNext) {
  tmux_->sendKeys({"C-f"});
  ASSERT_TRUE(tmux_->waitFor("Find")) << tmux_->screenText();
  tmux_->typeText("volmet");
  tmux_->sendKeys({"Enter", "Escape"});
  ASSERT_TRUE(tmux_->waitForGone("Find")) << tmux_->screenText();
  EXPECT_TRUE(console_.line().read(kQuiet).empty()) << "finding tunes nothing";
  tmux_->sendKeys({"M-t"});
  EXPECT_EQ(nextHertz(), 5'505'000);
  tmux_->sendKeys({"F3", "M-t"});
  EXPECT_EQ(nextHertz(), 8'957'000);
  tmux_->sendKeys({"C-f"});
  ASSERT_TRUE(tmux_->waitFor("Find")) << tmux_->screenText();
  tmux_->typeText("6100");
  tmux_->sendKeys({"Enter", "Escape", "M-t"});
  EXPECT_EQ(nextHertz(), 6'000'000) << "the nearest frequency";
  tmux_->sendKeys({"M-x"});
  EXPECT_EQ(tmux_->waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
