// SPDX-License-Identifier: GPL-3.0-or-later
// Input lines: editing keys, scrolling, selection, mouse, the disabled state,
// the data record, and the validity order of a modal dialog's controls.
#include "platform/toolkit/input_line.h"

#include "platform/toolkit/control_test_support.h"
#include "platform/toolkit/keys.h"

namespace toolkit {
namespace {

// Puts two input lines into a dialog, feeds them scripted keys and clicks, and checks text,
// cursor, selection, drawn cells and data records. Events queue up in env.input until run() has
// them handled, so the fields are looked at after it; direct calls such as setText() act at once.
// Both lines are 8 cells wide and hold 12 bytes, so six characters show between the arrow columns
// and longer text scrolls. The last test instead runs a modal dialog whose lines may refuse a
// command.
class InputLineTest : public testing::ControlTest {
 protected:
  InputLineTest() {
    line = dialog->insert(std::make_unique<InputLine>(Rect{2, 2, 10, 3}, 12));
    other = dialog->insert(std::make_unique<InputLine>(Rect{2, 4, 10, 5}, 12));
    line->select();
  }
  void keys(const std::vector<uint16_t>& codes) {
    for (uint16_t k : codes) env.input.key(k);
    run();
  }
  InputLine* line;
  InputLine* other;
};

TEST_F(InputLineTest, EditingKeys) {
  struct Case {
    std::string typed;
    std::vector<uint16_t> keys;
    std::string text;
    int curPos;
  };
  // In the second case the cursor goes from 3 to 1, X is inserted there and the cursor ends at 2.
  // In the ninth, a and b fill the line to 12 and c is dropped.
  const Case cases[] = {
      {"abc", {}, "abc", 3},
      {"abc", {kb::kLeft, kb::kLeft, 'X'}, "aXbc", 2},
      {"abc", {kb::kHome, kb::kDel}, "bc", 0},
      {"abc", {kb::kBack}, "ab", 2},
      {"abc", {kb::kHome, kb::kBack, kb::kLeft}, "abc", 0},
      {"abc", {kb::kHome, kb::kRight, kb::kEnd}, "abc", 3},
      {"abc", {kb::kHome, kb::kIns, 'X', 'Y'}, "XYc", 2},
      {"abc", {kb::kEnd, kb::kIns, 'X', 'Y'}, "abcXY", 5},
      {"0123456789", {'a', 'b', 'c'}, "0123456789ab", 12},
      {"\x80\xE1\xFE", {}, "\x80\xE1\xFE", 3},
  };
  for (const Case& c : cases) {
    line->setText("");
    // Ins toggles this flag, so a case that pressed it would leave the next one overwriting.
    line->setState(sfCursorIns, false);
    env.input.type(c.typed);
    std::vector<uint16_t> codes;
    for (uint16_t k : c.keys)
      codes.push_back(k < 0x100 ? keyCodeOfChar(static_cast<uint8_t>(k)) : k);
    keys(codes);
    EXPECT_EQ(line->text, c.text) << c.typed;
    EXPECT_EQ(line->curPos, c.curPos) << c.typed;
  }
}

TEST_F(InputLineTest, ScrollsWithArrowsWhenTheTextIsLongerThanTheField) {
  env.input.type("abcdefghij");
  run();
  // Six cells of text between the arrow columns; the cursor stands after the j.
  EXPECT_EQ(textOf(line, 0, 0, 8),
            "\x11"
            "efghij ");
  EXPECT_EQ(line->firstPos, 4);
  // Column 10 - 4 + 1 = 7. No right arrow is drawn, because 10 - 4 = 6 characters remain and six
  // fit.
  EXPECT_EQ(env.screen.cursor().position, at(line, 7, 0));
  keys({kb::kHome});
  EXPECT_EQ(textOf(line, 0, 0, 8), " abcdef\x10");
  EXPECT_EQ(attrOf(line, 7, 0), 0x1A) << "arrow colour";
  EXPECT_EQ(attrOf(line, 1, 0), 0x1F);
}

TEST_F(InputLineTest, FocusSelectsAllAndTypingReplacesTheSelection) {
  line->setText("12345");
  // setText() dropped the selection; leaving the line and coming back selects the text again.
  other->select();
  line->select();
  EXPECT_EQ(line->selStart, 0);
  EXPECT_EQ(line->selEnd, 5);
  EXPECT_EQ(line->curPos, 0);
  run();
  EXPECT_EQ(attrOf(line, 1, 0), 0x2F) << "selected text";
  env.input.type("9");
  run();
  EXPECT_EQ(line->text, "9");
  line->selectAll(true);
  keys({kb::kDel});
  EXPECT_EQ(line->text, "");
}

TEST_F(InputLineTest, ClickPlacesTheCursorDragSelectsDoubleClickSelectsAll) {
  line->setText("abcdef");
  other->select();
  env.input.click(at(line, 3, 0));
  run();
  EXPECT_TRUE(line->focused());
  EXPECT_EQ(line->curPos, 2);
  EXPECT_EQ(line->selEnd - line->selStart, 0);
  env.input.press(at(line, 2, 0));
  // Column 2 is index 1 and column 5 is index 4, so the drag selects bcd.
  env.input.move(at(line, 5, 0));
  env.input.release(at(line, 5, 0));
  run();
  EXPECT_EQ(line->selStart, 1);
  EXPECT_EQ(line->selEnd, 4);
  // Lets time pass so that the next click does not pair up with the press on the same cell above.
  env.clock.advanceMs(1000);
  env.input.click(at(line, 2, 0));
  env.input.click(at(line, 2, 0));
  run();
  EXPECT_EQ(line->selStart, 0);
  EXPECT_EQ(line->selEnd, 6);
}

TEST_F(InputLineTest, ADisabledLineIsDimmedAndNeverFocused) {
  other->setText("7.000");
  other->enable(false);
  // Tab and the click both try to give the disabled line the focus.
  env.input.key(kb::kTab);
  env.input.click(at(other, 2, 0));
  run();
  EXPECT_TRUE(line->focused());
  EXPECT_EQ(attrOf(other, 1, 0), 0x17);
}

TEST_F(InputLineTest, DataIsALengthByteAndMaxLenBytesKeptAsGiven) {
  ASSERT_EQ(line->dataSize(), 13u);
  // Bytes past the text come back as they were set.
  std::vector<uint8_t> in = {3, 'U', 'S', 'B', 'x', 'y', 0, 0, 0, 0, 0, 0, 'z'};
  line->setData(in);
  EXPECT_EQ(line->text, "USB");
  // The filler shows up in the comparison if getData() leaves a byte unwritten.
  std::vector<uint8_t> out(13, 0xEE);
  line->getData(out);
  EXPECT_EQ(out, in);
  // Deleting a character leaves the old last byte past the end, as typed text did.
  line->selectAll(false);
  // End and Backspace cut the text to US; B stays at index 3 of the record because syncRaw()
  // rewrites two bytes.
  keys({kb::kEnd, kb::kBack});
  line->getData(out);
  EXPECT_EQ(out, (std::vector<uint8_t>{2, 'U', 'S', 'B', 'x', 'y', 0, 0, 0, 0, 0, 0, 'z'}));
  // A damaged length is cut to the maximum.
  in[0] = 200;
  line->setData(in);
  EXPECT_EQ(line->text.size(), 12u);
  EXPECT_TRUE(line->valid(cmOK));
}

// A line that may refuse a command, logging when it is asked.
class CheckedLine : public InputLine {
 public:
  CheckedLine(int y, std::string name, std::vector<std::string>& log, bool accepts)
      : InputLine({2, y, 10, y + 1}, 4), name_(std::move(name)), log_(log), accepts_(accepts) {}
  bool valid(uint16_t command) override {
    log_.push_back(name_);
    return InputLine::valid(command) && accepts_;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  bool accepts_;
};

TEST_F(InputLineTest, AModalDialogAsksItsControlsNewestFirstAndStopsAtTheFirstRefusal) {
  std::vector<std::string> log;
  auto modal = std::make_unique<Dialog>(Rect{20, 5, 55, 15}, "Modal");
  modal->insert(std::make_unique<CheckedLine>(1, "a", log, false));
  modal->insert(std::make_unique<CheckedLine>(2, "b", log, false));
  modal->insert(std::make_unique<CheckedLine>(3, "c", log, true));
  modal->selectNext(false);
  // cmOK is put to c, which accepts, then to b, which refuses; a is not asked and the dialog stays
  // open. Esc then ends it with cmCancel.
  app.putEvent(Event::command(cmOK));
  env.input.key(kb::kEsc);
  EXPECT_EQ(app.desktop()->execView(modal), cmCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b"})) << "not asked for cancel";
}

}  // namespace
}  // namespace toolkit
