// JsonValue: the JSON a single run writes, read back by a fleet run and written into its report.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One JSON value. Objects keep their members in the order they came.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a number's text as written, or a string's UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // The member of that name, or null when this is no object or has none.
  const JsonValue* Find(std::string_view name) const;
  // A member's string, or its number's text; empty for anything else.
  std::string TextOf(std::string_view name) const;
};

// Parses a whole text (blanks around it allowed). False when it is not one JSON value.
bool ParseJson(std::string_view text, JsonValue& value);
// The value on one line, strings written as JsonString writes them.
std::string WriteJson(const JsonValue& value);
