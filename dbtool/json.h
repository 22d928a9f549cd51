// SPDX-License-Identifier: GPL-3.0-or-later
// JSON as SDR++'s bookmark files hold it: objects keep their members in file order and
// every value remembers the line it starts on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pr2250::dbtool {

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;  // UTF-8
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in file order
  int line = 0;

  // The member `key` of an object, or nullptr.
  const JsonValue* member(std::string_view key) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Parses one JSON text (RFC 8259, with strings in UTF-8; nesting deeper than 64 is
// refused). Returns false with `error` ("line 3, column 7: ...") when it is not well
// formed.
[[nodiscard]] bool ParseJson(std::string_view text, JsonValue* out, std::string* error);

}  // namespace pr2250::dbtool
