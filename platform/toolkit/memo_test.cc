// SPDX-License-Identifier: GPL-3.0-or-later
// The memo: editing over CR LF lines within 80 bytes, drawing, and its record.
#include "platform/toolkit/memo.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Drives a memo of ten columns and three rows inside the test dialog, mostly by queuing keys or
// clicks in env.input and letting run() deliver them before the text, cursor offset or drawn cells
// are compared. The constructor selects the memo because it takes typing only while selected. The
// dialog receives ownership on insert, so the tests keep a plain pointer.
class MemoTest : public testing::ControlTest {
 protected:
  MemoTest() {
    memo = dialog->insert(std::make_unique<Memo>(Rect{3, 9, 13, 12}));
    memo->select();
  }
  Memo* memo;
};

TEST_F(MemoTest, EditingKeys) {
  struct Case {
    std::string start;
    std::vector<uint16_t> keys;
    std::string text;
    size_t curPos;
  };
  const uint16_t kA = keyCodeOfChar('a');
  // In "ab\r\ncd" the break takes offsets 2 and 3 and c is at 4. Keys treat the break as one unit:
  // Right from 2 lands on 4, and Backspace at 4 removes both bytes and leaves the cursor at 2.
  const Case cases[] = {
      {"", {kA, kb::kEnter, kA}, "a\r\na", 4},
      {"ab\r\ncd", {kb::kDown, kb::kEnd, kb::kUp}, "ab\r\ncd", 2},
      {"ab\r\ncd", {kb::kDown, kb::kBack}, "abcd", 2},
      {"ab\r\ncd", {kb::kEnd, kb::kDel}, "abcd", 2},
      {"ab\r\ncd", {kb::kEnd, kb::kRight}, "ab\r\ncd", 4},
      {"ab\r\ncd", {kb::kDown, kb::kLeft}, "ab\r\ncd", 2},
      {"abc\r\nd", {kb::kEnd, kb::kDown}, "abc\r\nd", 6},
      {"ab\r\ncd", {kb::kDown, kb::kEnd, kb::kHome}, "ab\r\ncd", 4},
      {"abc", {kb::kIns, keyCodeOfChar('x')}, "xbc", 1},
  };
  for (const Case& c : cases) {
    memo->setText(c.start);
    // One memo serves all the cases and Ins toggles this state, so clearing it makes each case
    // start in insert mode whatever ran before.
    memo->setState(sfCursorIns, false);
    for (uint16_t k : c.keys) env.input.key(k);
    run();
    EXPECT_EQ(memo->text(), c.text) << c.start;
    EXPECT_EQ(memo->curPos(), c.curPos) << c.start;
  }
}

TEST_F(MemoTest, NeverHoldsMoreThanEightyBytes) {
  // Enter would make 81 bytes and is refused whole; y then fills the buffer to 80 and z finds no
  // room.
  memo->setText(std::string(79, 'x'));
  env.input.key(kb::kEnter);
  env.input.type("yz");
  run();
  EXPECT_EQ(memo->text(), "y" + std::string(79, 'x')) << "no room for CR LF, one byte for y";
}

TEST_F(MemoTest, DrawsLinesFramedAndScrollsToTheCursor) {
  memo->setText("first line\r\nsecond\r\nthird\r\nfourth");
  run();
  EXPECT_EQ(textOf(memo, 0, 0, 10), "first line");
  EXPECT_EQ(textOf(memo, 0, 1, 10), "second    ");
  EXPECT_EQ(attrOf(memo, 0, 0), 0x1F);
  EXPECT_EQ(textOf(memo, -1, -1, 12), "\xDA" + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(textOf(memo, -1, 3, 12), "\xC0" + std::string(10, '\xC4') + "\xD9");
  EXPECT_EQ(textOf(memo, 10, 1, 1), "\xB3");
  for (uint16_t k : {kb::kDown, kb::kDown, kb::kDown, kb::kEnd}) env.input.key(k);
  run();
  EXPECT_EQ(textOf(memo, 0, 2, 10), "fourth    ");
  EXPECT_EQ(env.screen.cursor().position, at(memo, 6, 2));
}

TEST_F(MemoTest, DataIsALengthWordAndTheBufferZeroFilled) {
  ASSERT_EQ(memo->dataSize(), 82u);
  // The non-zero fill here and in the output record exposes bytes read past the length or left
  // unwritten.
  std::vector<uint8_t> in(82, 0xAA);
  in[0] = 4;
  in[1] = 0;
  in[2] = 'a', in[3] = '\r', in[4] = '\n', in[5] = 'b';
  memo->setData(in);
  EXPECT_EQ(memo->text(), "a\r\nb");
  std::vector<uint8_t> out(82, 0xEE);
  memo->getData(out);
  std::vector<uint8_t> want(82, 0);
  want[0] = 4;
  want[2] = 'a', want[3] = '\r', want[4] = '\n', want[5] = 'b';
  EXPECT_EQ(out, want);
  in[0] = 0xFF;  // a damaged length is cut to the buffer
  memo->setData(in);
  EXPECT_EQ(memo->text().size(), 80u);
}

TEST_F(MemoTest, AClickPlacesTheCursor) {
  memo->setText("ab\r\ncdef");
  env.input.click(at(memo, 3, 1));
  run();
  EXPECT_EQ(memo->curPos(), 7u);
  env.input.click(at(memo, 8, 0));
  run();
  EXPECT_EQ(memo->curPos(), 2u) << "past the end of the line";
}

}  // namespace
}  // namespace toolkit
