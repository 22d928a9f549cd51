// SPDX-License-Identifier: GPL-3.0-or-later
// Word wrapping, line breaks and centring of static text.
#include "platform/toolkit/static_text.h"

#include "platform/toolkit/control_test_support.h"

namespace toolkit {
namespace {

// Checks the line layout on its own from a table of texts and widths, then a drawn view inside a
// dialog. The table turns each indent into leading blanks, so one string comparison covers both
// the text and its centring.
TEST(LayoutTextTest, WrapsBreaksAndCentres) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;  // each with its indent as leading blanks
  };
  // At width 6 the centred "ab" gets (6 - 2) / 2 = 2 blanks, while "cd" after the break gets none.
  // An empty paragraph still yields a line, but an empty text yields no lines.
  const Case cases[] = {
      {"one two three", 9, {"one two", "three"}},
      {"one\rtwo", 20, {"one", "two"}},
      {"one\r\ntwo", 20, {"one", "two"}},
      {"\x03"
       "ab\rcd",
       6,
       {"  ab", "cd"}},
      {"\x03"
       "ab cd ef",
       4,
       {" ab", " cd", " ef"}},
      {"a\r\rb", 5, {"a", "", "b"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"\x03"
       "Record\r\r\x03"
       " Ja ?",
       10,
       {"  Record", "", "   Ja ?"}},
      {"", 5, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const TextLine& l : layoutText(c.text, c.width)) {
      got.push_back(std::string(static_cast<size_t>(l.indent), ' ') + l.text);
    }
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

class StaticTextTest : public testing::ControlTest {};

// The view is 10 cells wide and the text has 13 characters, so it wraps. "centred" gets indent (10
// - 7) / 2 = 1 and "words" gets (10 - 5) / 2 = 2, as centring carries over to the wrapped line.
TEST_F(StaticTextTest, DrawsItsLinesInTheStaticTextColour) {
  auto* t = dialog->insert(std::make_unique<StaticText>(Rect{2, 2, 12, 4},
                                                        "\x03"
                                                        "centred words"));
  run();
  EXPECT_EQ(textOf(t, 0, 0, 10), " centred  ");
  EXPECT_EQ(textOf(t, 0, 1, 10), "  words   ");
  EXPECT_EQ(attrOf(t, 0, 0), 0x70);
}

}  // namespace
}  // namespace toolkit
