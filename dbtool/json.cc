// SPDX-License-Identifier: GPL-3.0-or-later
// JSON parsing with nlohmann-json's SAX parser, building our values in file order and
// counting lines as its lexer reads, so that each value knows the line it starts on.
#include "dbtool/json.h"

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>

namespace pr2250::dbtool {
namespace {

constexpr size_t kMaxDepth = 64;

// Where the lexer has read to: the line of the last byte it took, and of the one before,
// since a number is known to end only at the byte after it.
struct ReadPosition {
  int line = 1;
  int lineBefore = 1;
};

// A byte iterator that moves the read position on as the lexer takes each byte.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, ReadPosition* position) : at_(at), position_(position) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    position_->lineBefore = position_->line;
    if (*at_ == '\n') ++position_->line;
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    return a.at_ == b.at_;
  }

 private:
  const char* at_;
  ReadPosition* position_;
};

// Builds the JsonValue tree from the parser's events.
class TreeBuilder {
 public:
  using json = nlohmann::json;

  TreeBuilder(JsonValue* root, const ReadPosition* position) : root_(root), position_(position) {}

  bool null() { return add(JsonValue::Kind::kNull, position_->line); }
  bool boolean(bool value) {
    JsonValue* v = add(JsonValue::Kind::kBool, position_->line);
    v->boolean = value;
    return true;
  }
  bool number_integer(json::number_integer_t value) { return number(static_cast<double>(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return number(static_cast<double>(value)); }
  bool number_float(json::number_float_t value, const std::string&) { return number(value); }
  bool string(std::string& value) {
    add(JsonValue::Kind::kString, position_->line)->string = std::move(value);
    return true;
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(size_t) { return open(JsonValue::Kind::kObject); }
  bool key(std::string& name) {
    open_.back()->members.push_back({std::move(name), JsonValue{}});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(JsonValue::Kind::kArray); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  // What stopped the parser: nlohmann's description, or the depth.
  const std::string& error() const { return error_; }

 private:
  // The new value's place: the root, the last member of an open object, or a new item of
  // an open array.
  JsonValue* add(JsonValue::Kind kind, int line) {
    JsonValue* v = root_;
    if (!open_.empty()) {
      JsonValue& parent = *open_.back();
      v = parent.kind == JsonValue::Kind::kArray ? &parent.items.emplace_back()
                                                 : &parent.members.back().value;
    }
    v->kind = kind;
    v->line = line;
    return v;
  }
  bool number(double value) {
    add(JsonValue::Kind::kNumber, position_->lineBefore)->number = value;
    return true;
  }
  bool open(JsonValue::Kind kind) {
    if (open_.size() >= kMaxDepth) {
      error_ = "nested too deeply";
      return false;
    }
    open_.push_back(add(kind, position_->line));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  JsonValue* root_;
  const ReadPosition* position_;
  std::vector<JsonValue*> open_;  // the objects and arrays not yet closed, innermost last
  std::string error_;
};

// nlohmann's "[json.exception.parse_error.101] parse error at line 2, column 5: syntax
// error ..." as "line 2, column 5: syntax error ..."; a stop of ours at the read position.
std::string errorText(const std::string& what, const ReadPosition& position) {
  static constexpr std::string_view kAt = "parse error at ";
  const size_t at = what.find(kAt);
  if (at != std::string::npos) return what.substr(at + kAt.size());
  return "line " + std::to_string(position.line) + ": " + what;
}

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
  // With repeated names the first one in the file is found. A value that is not an object has no
  // members and gives nullptr.
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue* out, std::string* error) {
  *out = JsonValue{};
  ReadPosition position;
  TreeBuilder builder(out, &position);
  const CountingIterator begin(text.data(), &position);
  const CountingIterator end(text.data() + text.size(), &position);
  if (nlohmann::json::sax_parse(begin, end, &builder)) return true;
  *error = errorText(builder.error(), position);
  return false;
}

}  // namespace pr2250::dbtool
