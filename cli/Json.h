#pragma once

// A small JSON reader, enough for the widget catalogue that is built into the
// client: objects, arrays, strings (with every escape, \u included), whole
// numbers, true, false and null.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tobrel::cli {

class JsonValue {
 public:
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };

  Kind GetKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }

  // Each throws JsonError when the value is of another kind (or the member
  // is missing).
  bool Boolean() const;
  std::int64_t Number() const;
  const std::string& String() const;
  const std::vector<JsonValue>& Array() const;
  const JsonValue& operator[](const std::string& member) const;
  bool Has(const std::string& member) const;

 private:
  friend class JsonParser;
  Kind kind_ = Kind::kNull;
  bool boolean_ = false;
  std::int64_t number_ = 0;
  std::string string_;
  std::vector<JsonValue> array_;
  std::map<std::string, JsonValue, std::less<>> object_;
};

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonError, naming the byte offset, for text that is not JSON (or
// holds a number with a fraction or an exponent).
JsonValue ParseJson(std::string_view text);

}  // namespace tobrel::cli
