// SPDX-License-Identifier: GPL-3.0-or-later
// Reading JSON: members in file order with the line each value starts on, and errors
// that give the line and column, as tables.
#include "dbtool/json.h"

#include <gtest/gtest.h>

namespace pr2250::dbtool {
namespace {

// "name@line" for each member of the root object, and the kind of its value.
std::string membersOf(const JsonValue& root) {
  std::string out;
  for (const auto& [name, value] : root.members)
    out += name + "@" + std::to_string(value.line) + ":" +
           std::to_string(static_cast<int>(value.kind)) + " ";
  return out;
}

TEST(JsonTest, MembersKeepTheirOrderAndTheLineTheirValueStartsOn) {
  const struct {
    const char* text;
    const char* members;
  } cases[] = {
      {"{}", ""},
      {"{\"b\":1,\"a\":2}", "b@1:2 a@1:2 "},
      {"{\"a\":\n1\n,\"b\":\n\n{\n}}", "a@2:2 b@5:5 "},
      {"{\"n\":7\n}", "n@1:2 "},
      {"{\"x\":1,\"x\":[true,null,\"s\"]}", "x@1:2 x@1:4 "},
      {"{\"s\":\"\\u00e9\\ud834\\udd1e\",\"t\":false}", "s@1:3 t@1:1 "},
  };
  for (const auto& c : cases) {
    JsonValue root;
    std::string error;
    ASSERT_TRUE(ParseJson(c.text, &root, &error)) << c.text << ": " << error;
    EXPECT_EQ(membersOf(root), c.members) << c.text;
  }
  JsonValue root;
  std::string error;
  ASSERT_TRUE(ParseJson("{\"s\":\"\\u00e9\\ud834\\udd1e\",\"n\":[1, -2.5e1, 18446744073709551615]}",
                        &root, &error));
  EXPECT_EQ(root.member("s")->string, "\xC3\xA9\xF0\x9D\x84\x9E");
  ASSERT_EQ(root.member("n")->items.size(), 3u);
  EXPECT_EQ(root.member("n")->items[1].number, -25.0);
  EXPECT_EQ(root.member("missing"), nullptr);
}

TEST(JsonTest, ErrorsGiveLineAndColumn) {
  const struct {
    std::string text;
    const char* start;  // how the error begins
  } cases[] = {
      {"{\"a\":1,\n  \"b\" 2}", "line 2, column 7: syntax error while parsing object separator"},
      {"{\"a\":1}\nx", "line 2, column 1: syntax error while parsing value"},
      {"[1,\n\"\\ud800\"]", "line 2, column 8: syntax error while parsing value - invalid string"},
      {"{\"a\":\"\xC3(\"}", "line 1, column 8: syntax error while parsing value - invalid string"},
      {"", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
      {std::string(64, '[') + std::string(64, ']'), ""},
      {"\n" + std::string(65, '['), "line 2: nested too deeply"},
  };
  for (const auto& c : cases) {
    JsonValue root;
    std::string error;
    const bool ok = ParseJson(c.text, &root, &error);
    EXPECT_EQ(ok, std::string(c.start).empty()) << c.text;
    // Just the beginning is compared, so the rest of the library's wording is free to differ.
    EXPECT_EQ(error.substr(0, std::string(c.start).size()), c.start) << c.text << "\n" << error;
  }
}

}  // namespace
}  // namespace pr2250::dbtool
