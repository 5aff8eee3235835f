#pragma once
// JSON values, a strict reader and a compact writer, for the JSON-lines
// protocol. Reading follows RFC 8259 to the letter: UTF-8 checked, nesting at
// most kJsonMaxDepth deep, a key twice in one object is an error (so that no
// request means two things), a lone surrogate escape is an error. A number
// without fraction or exponent that fits 64 signed bits is an integer; every
// other number is a double (one beyond a double's range is an error), written
// back as it was read.
// Writing is compact, keys in insertion order, control characters escaped,
// '/' and non-ASCII as they are; a text that is not valid UTF-8 is written
// with U+FFFD in place of each bad sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace wire {

inline constexpr int kJsonMaxDepth = 64;

class TJsonValue {
 public:
  enum class TKind { Null, Boolean, Integer, Double, String, Array, Object };
  using TArray = std::vector<TJsonValue>;
  using TMember = std::pair<std::string, TJsonValue>;
  using TObject = std::vector<TMember>;

  TJsonValue() = default;
  TJsonValue(std::nullptr_t) {}
  TJsonValue(bool value) : Kind_(TKind::Boolean), Boolean_(value) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TJsonValue(T value) : Kind_(TKind::Integer), Integer_(static_cast<int64_t>(value)) {}
  TJsonValue(double value) : Kind_(TKind::Double), Double_(value) {}
  // A double read from text, written back as it was written there, so that
  // a number passed on (a request's id) comes back digit for digit, also
  // one that a double holds only approximately (12345678901234567890).
  static TJsonValue ReadDouble(double value, std::string_view written);
  // That text of a double read from text; empty for a value made in code.
  std::string_view DoubleAsRead() const { return Kind_ == TKind::Double ? std::string_view(String_) : std::string_view(); }
  TJsonValue(std::string value) : Kind_(TKind::String), String_(std::move(value)) {}
  TJsonValue(std::string_view value) : Kind_(TKind::String), String_(value) {}
  TJsonValue(const char* value) : Kind_(TKind::String), String_(value) {}
  TJsonValue(TArray items) : Kind_(TKind::Array), Array_(std::move(items)) {}
  TJsonValue(TObject members) : Kind_(TKind::Object), Object_(std::move(members)) {}
  static TJsonValue EmptyArray() { return TJsonValue(TArray{}); }
  static TJsonValue EmptyObject() { return TJsonValue(TObject{}); }

  TKind Kind() const { return Kind_; }
  bool IsNull() const { return Kind_ == TKind::Null; }
  bool IsBoolean() const { return Kind_ == TKind::Boolean; }
  bool IsInteger() const { return Kind_ == TKind::Integer; }
  bool IsDouble() const { return Kind_ == TKind::Double; }
  bool IsNumber() const { return IsInteger() || IsDouble(); }
  bool IsString() const { return Kind_ == TKind::String; }
  bool IsArray() const { return Kind_ == TKind::Array; }
  bool IsObject() const { return Kind_ == TKind::Object; }

  // The value of its kind; asking for another kind is a programming error
  // and gives the kind's empty value.
  bool AsBoolean() const { return Boolean_; }
  int64_t AsInteger() const { return Integer_; }
  double AsDouble() const { return Kind_ == TKind::Integer ? static_cast<double>(Integer_) : Double_; }
  const std::string& AsString() const { return String_; }
  const TArray& AsArray() const { return Array_; }
  TArray& AsArray() { return Array_; }
  const TObject& AsObject() const { return Object_; }
  TObject& AsObject() { return Object_; }

  // An object's member by key, or nullptr (also for a value that is no object).
  const TJsonValue* Find(std::string_view key) const;
  // Appends a member to an object (a null value becomes an empty object first).
  TJsonValue& Add(std::string key, TJsonValue value);
  // Appends an item to an array (a null value becomes an empty array first).
  TJsonValue& Push(TJsonValue value);

  // Same kind and same value; objects compare member by member in order.
  friend bool operator==(const TJsonValue& a, const TJsonValue& b);

 private:
  TKind Kind_ = TKind::Null;
  bool Boolean_ = false;
  int64_t Integer_ = 0;
  double Double_ = 0;
  std::string String_;  // a string's bytes; a double's text where it was read from one
  TArray Array_;
  TObject Object_;
};

// The kind's name as the protocol's error messages say it ("a string", ...).
const char* JsonKindName(TJsonValue::TKind kind);

struct TJsonParseError {
  size_t Offset = 0;     // byte offset in the text where reading stopped
  std::string Message;   // e.g. "expected ':' after an object key"
};

// Reads exactly one JSON value, with optional white space around it. Returns
// false and fills `error` when the text is not one valid JSON value.
bool ParseJson(std::string_view text, TJsonValue& value, TJsonParseError& error);

// Appends the compact JSON text of `value` to `out`.
void AppendJson(std::string& out, const TJsonValue& value);
std::string WriteJson(const TJsonValue& value);
// Appends `text` as a JSON string (quotes included), bad UTF-8 as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace wire
