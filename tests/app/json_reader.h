// A strict reader for the JSON the program writes, so that tests check the
// text is well formed and look values up by key.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pmdc::testing {

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  std::string text;  // a number or a truth value as written, or a string's contents
  double number = 0;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  const JsonValue& operator[](const std::string& key) const {
    static const JsonValue missing;
    const auto it = members.find(key);
    return it == members.end() ? missing : it->second;
  }
};

class JsonReader {
 public:
  // nullopt unless the whole text is one JSON value.
  static std::optional<JsonValue> read(const std::string& text) {
    JsonReader reader(text);
    JsonValue value;
    if (!reader.value(value)) return std::nullopt;
    reader.blanks();
    if (reader.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(const std::string& text) : text_(text) {}

  void blanks() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) && text_[at_]) ++at_;
  }
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool value(JsonValue& v) {
    blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return object(v);
    if (c == '[') return array(v);
    if (c == '"') {
      v.kind = JsonValue::Kind::string;
      return string(v.text);
    }
    if (text_.compare(at_, 4, "null") == 0) {
      at_ += 4;
      return true;
    }
    for (const char* truth : {"true", "false"}) {
      if (text_.compare(at_, std::strlen(truth), truth) == 0) {
        v.kind = JsonValue::Kind::boolean;
        v.text = truth;
        at_ += std::strlen(truth);
        return true;
      }
    }
    return number(v);
  }

  bool object(JsonValue& v) {
    v.kind = JsonValue::Kind::object;
    ++at_;
    if (take('}')) return true;
    do {
      std::string key;
      blanks();
      if (!string(key) || !take(':')) return false;
      JsonValue member;
      if (!value(member) || v.members.count(key)) return false;
      v.members.emplace(key, std::move(member));
    } while (take(','));
    return take('}');
  }

  bool array(JsonValue& v) {
    v.kind = JsonValue::Kind::array;
    ++at_;
    if (take(']')) return true;
    do {
      JsonValue item;
      if (!value(item)) return false;
      v.items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  bool string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (static_cast<unsigned char>(text_[at_]) < 0x20) return false;
      if (text_[at_] == '\\') ++at_;  // the tests need no unescaping
      out += text_[at_++];
    }
    return at_++ < text_.size();
  }

  // JSON's number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(JsonValue& v) {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      return at_ > from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return false;
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    v.kind = JsonValue::Kind::number;
    v.text = text_.substr(start, at_ - start);
    v.number = std::strtod(v.text.c_str(), nullptr);
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace pmdc::testing
