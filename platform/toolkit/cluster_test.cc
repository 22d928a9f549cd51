// SPDX-License-Identifier: GPL-3.0-or-later
// Radio buttons and check boxes: column layout, keys, mouse, hot letters, data.
#include "platform/toolkit/cluster.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/input_line.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Scripted keys and clicks drive a radio cluster and a check box cluster in one dialog, and the
// tests compare their values, cursor items and composed cells. The input line gives a test
// somewhere else to put the focus, while the radio cluster starts out selected. Queued input takes
// effect when run() handles it, and run() also composes the screen that textOf() and attrOf()
// read, so it comes before those checks.
class ClusterTest : public testing::ControlTest {
 protected:
  ClusterTest() {
    line = dialog->insert(std::make_unique<InputLine>(Rect{2, 1, 10, 2}, 4));
    radio = dialog->insert(std::make_unique<RadioButtons>(
        Rect{7, 11, 28, 13}, std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    checks = dialog->insert(std::make_unique<CheckBoxes>(
        Rect{2, 14, 30, 16}, std::vector<std::string>{"~A~lpha", "~B~eta", "Gamma"}));
    radio->select();
  }
  InputLine* line;
  RadioButtons* radio;
  CheckBoxes* checks;
};

TEST_F(ClusterTest, FourItemsInTwoRowsMakeTwoColumns) {
  radio->value = 2;
  run();
  EXPECT_EQ(textOf(radio, 0, 0, 21), " ( ) COM1  (\x07) COM3  ");
  EXPECT_EQ(textOf(radio, 0, 1, 21), " ( ) COM2  ( ) COM4  ");
  radio->value = 1;
  radio->sel = 1;
  radio->drawView();
  run();
  EXPECT_EQ(textOf(radio, 0, 1, 9), " (\x07) COM2");
  EXPECT_EQ(attrOf(radio, 6, 1), 0x3F) << "the item under the cursor, focused";
  EXPECT_EQ(attrOf(radio, 6, 0), 0x30);
  // Items run down a column before the next one starts, so column 1, row 1 of two rows is item 1 *
  // 2 + 1 = 3.
  EXPECT_EQ(radio->findSel({12, 1}), 3);
  EXPECT_EQ(radio->findSel({3, 0}), 0);
}

TEST_F(ClusterTest, ArrowKeysMoveAndMarkInARadioCluster) {
  struct Case {
    int from;
    uint16_t key;
    int to;
  };
  // Right from the last column goes on to the next row, 2 to 1, and from the last item back to 0;
  // Left is the reverse, 1 to 2 and 0 to 3.
  const Case cases[] = {
      {0, kb::kDown, 1},  {1, kb::kDown, 2},  {3, kb::kDown, 0},  {0, kb::kUp, 3},
      {0, kb::kRight, 2}, {1, kb::kRight, 3}, {2, kb::kRight, 1}, {3, kb::kRight, 0},
      {2, kb::kLeft, 0},  {1, kb::kLeft, 2},  {0, kb::kLeft, 3},
  };
  for (const Case& c : cases) {
    radio->sel = c.from;
    radio->value = static_cast<uint16_t>(c.from);
    env.input.key(c.key);
    run();
    EXPECT_EQ(radio->sel, c.to) << c.from << " key " << std::hex << c.key;
    EXPECT_EQ(radio->value, c.to);
  }
}

TEST_F(ClusterTest, SpaceAndClicksPressHotLettersWorkFromAnywhere) {
  checks->select();
  env.input.key(kb::kSpace);
  run();
  // Bit 0 is set by Space, Alt+B adds bit 1 to make 3, and the click on item 0 clears bit 0 again,
  // leaving 2.
  EXPECT_EQ(checks->value, 1);
  line->select();
  env.input.key(altCode('B'));
  run();
  EXPECT_EQ(checks->value, 3);
  EXPECT_TRUE(checks->focused());
  env.input.click(at(checks, 3, 0));
  run();
  EXPECT_EQ(checks->value, 2);
  EXPECT_EQ(textOf(checks, 0, 0, 12), " [ ] Alpha  ");
  EXPECT_EQ(textOf(checks, 0, 1, 12), " [X] Beta   ");
  env.input.click(at(radio, 14, 1));
  run();
  EXPECT_EQ(radio->value, 3);
}

TEST_F(ClusterTest, DataIsTheSixteenBitValueAndOutOfRangeMarksNothing) {
  // The low byte comes first, so this is 0x0107, beyond the four items. It must come back from
  // getData() unchanged.
  const uint8_t damaged[2] = {0x07, 0x01};
  radio->setData(damaged);
  run();
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(textOf(radio, 0, y, 21).find('\x07'), std::string::npos);
  }
  uint8_t out[2] = {};
  radio->getData(out);
  EXPECT_EQ(out[0], 0x07);
  EXPECT_EQ(out[1], 0x01);
  checks->value = 0x0005;
  checks->getData(out);
  EXPECT_EQ(out[0], 0x05);
  EXPECT_EQ(out[1], 0x00);
}

}  // namespace
}  // namespace toolkit
