// SPDX-License-Identifier: GPL-3.0-or-later
// Recursive-descent JSON parsing.
#include "dbtool/json.h"

#include <cstdlib>

#include "dbtool/text.h"
#include "platform/terminal/utf8.h"

namespace pr2250::dbtool {
namespace {

constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool parseDocument(JsonValue* out, std::string* error) {
    const bool ok =
        value(out, 0) && (skipSpace(), pos_ == text_.size() || fail("text after the value"));
    if (!ok) *error = "line " + std::to_string(line_) + ": " + error_;
    return ok;
  }

 private:
  bool fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unknown word");
    pos_ += word.size();
    return true;
  }

  bool value(JsonValue* out, int depth) {
    if (depth > kMaxDepth) return fail("nested too deeply");
    skipSpace();
    out->line = line_;
    if (pos_ >= text_.size()) return fail("a value is missing");
    switch (text_[pos_]) {
      case '{':
        out->kind = JsonValue::Kind::kObject;
        return object(out, depth);
      case '[':
        out->kind = JsonValue::Kind::kArray;
        return array(out, depth);
      case '"':
        out->kind = JsonValue::Kind::kString;
        return string(&out->string);
      case 't':
        out->kind = JsonValue::Kind::kBool;
        out->boolean = true;
        return literal("true");
      case 'f':
        out->kind = JsonValue::Kind::kBool;
        return literal("false");
      case 'n':
        return literal("null");
      default:
        out->kind = JsonValue::Kind::kNumber;
        return number(&out->number);
    }
  }

  bool object(JsonValue* out, int depth) {
    ++pos_;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    for (;;) {
      skipSpace();
      std::string key;
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("a member name is missing");
      if (!string(&key)) return false;
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail("':' is missing");
      ++pos_;
      JsonValue member;
      if (!value(&member, depth + 1)) return false;
      out->members.push_back({std::move(key), std::move(member)});
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
      return fail("',' or '}' is missing");
    }
  }

  bool array(JsonValue* out, int depth) {
    ++pos_;
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    for (;;) {
      JsonValue item;
      if (!value(&item, depth + 1)) return false;
      out->items.push_back(std::move(item));
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
      return fail("',' or ']' is missing");
    }
  }

  bool hex4(char32_t* out) {
    if (text_.size() - pos_ < 4) return fail("a \\u escape is cut short");
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<char32_t>(c - 'A' + 10);
      } else {
        return fail("a \\u escape with a non-hex digit");
      }
    }
    *out = v;
    return true;
  }

  bool escape(std::string* out) {
    if (pos_ >= text_.size()) return fail("a string is not closed");
    const char c = text_[pos_++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
    if (const size_t k = kFrom.find(c); k != std::string_view::npos) {
      out->push_back(kTo[k]);
      return true;
    }
    if (c != 'u') return fail("an unknown escape");
    char32_t v = 0;
    if (!hex4(&v)) return false;
    if (v >= 0xD800 && v <= 0xDBFF) {
      char32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return fail("a lone surrogate");
      pos_ += 2;
      if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return fail("a lone surrogate");
      v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
    } else if (v >= 0xDC00 && v <= 0xDFFF) {
      return fail("a lone surrogate");
    }
    platform::appendUtf8(*out, v);
    return true;
  }

  bool string(std::string* out) {
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) return fail("a string is not closed");
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<uint8_t>(c) < 0x20) return fail("a control character in a string");
      if (c == '\\') {
        if (!escape(out)) return false;
      } else {
        out->push_back(c);
      }
    }
  }

  bool number(double* out) {
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos) {
      ++pos_;
    }
    if (pos_ == start) return fail("not a value");
    const std::string digits(text_.substr(start, pos_ - start));
    char* end = nullptr;
    *out = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return fail("not a number");
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue* out, std::string* error) {
  *out = JsonValue{};
  return Parser(text).parseDocument(out, error);
}

}  // namespace pr2250::dbtool
