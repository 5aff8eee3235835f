// A small JSON reader for the built-in widget catalogue.
#include "cli/Json.h"

#include <charconv>

namespace tobrel::cli {

namespace {

// The texts carry their article, so that WrongKind can build "a number expected, a string found".
const char* KindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::kNull: return "null";
    case JsonValue::Kind::kBoolean: return "a boolean";
    case JsonValue::Kind::kNumber: return "a number";
    case JsonValue::Kind::kString: return "a string";
    case JsonValue::Kind::kArray: return "an array";
    case JsonValue::Kind::kObject: return "an object";
  }
  return "?";
}

// The lead byte tells the length, and each further byte carries six bits. U+20AC takes the third
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// A recursive descent parser: Value calls itself for members and elements, and pos_ is the shared
// reading position. Failures leave by exception, so no half-built value is returned. It stands
// outside the unnamed namespace because JsonValue names it as a friend, and a class inside would
// be a different one without access to the fields.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  // Only blanks may follow the value: "1 2" fails at byte 2.
  JsonValue Document() {
    JsonValue value = Value(0);
    SkipBlanks();
    if (pos_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  // Bounds the recursion, so that deeply nested text ends in a JsonError and does not exhaust the
  // stack. The outermost value has depth 0.
  static constexpr int kDeepest = 64;

  [[noreturn]] void Fail(const std::string& what) const {
    throw JsonError("JSON: " + what + " at byte " + std::to_string(pos_));
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // Blanks are skipped even when the character is not found, so the position may move on a false
  // result.
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("'") + c + "' expected");
  }

  // Skips no blanks, which lets StringText use it inside a string. The end of the word is not
  // examined: in "nullx" the x fails afterwards, where a comma, a bracket or the end must stand.
  bool TakeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue Value(int depth) {
    if (depth > kDeepest) Fail("nested too deeply");
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("a value expected");
    JsonValue value;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      value.kind_ = JsonValue::Kind::kObject;
      // The empty object is settled before the loop, so a comma must be followed by another member
      // and {"a":1,} is refused. Arrays work the same way.
      if (Take('}')) return value;
      do {
        SkipBlanks();
        std::string name = StringText();
        Expect(':');
        // A repeated name replaces the earlier value: {"a":1,"a":2} holds 2.
        value.object_.insert_or_assign(std::move(name), Value(depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++pos_;
      value.kind_ = JsonValue::Kind::kArray;
      if (Take(']')) return value;
      do {
        value.array_.push_back(Value(depth + 1));
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.kind_ = JsonValue::Kind::kString;
      value.string_ = StringText();
    } else if (TakeWord("true") || TakeWord("false")) {
      value.kind_ = JsonValue::Kind::kBoolean;
      // c still holds the first letter, read before TakeWord moved the position.
      value.boolean_ = c == 't';
    } else if (TakeWord("null")) {
      value.kind_ = JsonValue::Kind::kNull;
    } else {
      value.kind_ = JsonValue::Kind::kNumber;
      // Whatever begins no other kind ends up here, which is why a failure there says that a value
      // was expected.
      value.number_ = WholeNumber();
    }
    return value;
  }

  std::int64_t WholeNumber() {
    const char* begin = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    std::int64_t number = 0;
    // Takes a minus but neither a plus nor leading blanks, and reports a number beyond 64 signed
    // bits as an error.
    const auto [ptr, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || ptr == begin) Fail("a value expected");
    pos_ += static_cast<std::size_t>(ptr - begin);
    // For 1.5 the conversion stops after the 1; without this test the complaint would be about
    // stray text after a valid number.
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E')) {
      Fail("only whole numbers are read");
    }
    return number;
  }

  std::uint32_t Hex4() {
    // Must come first, since the conversion below is given an end four bytes ahead.
    if (pos_ + 4 > text_.size()) Fail("four hexadecimal digits expected");
    std::uint32_t code = 0;
    const auto [ptr, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
    // All four must be digits: for "12G4" the conversion succeeds but stops at the G.
    if (ec != std::errc() || ptr != text_.data() + pos_ + 4) Fail("four hexadecimal digits expected");
    pos_ += 4;
    return code;
  }

  std::string StringText() {
    if (pos_ >= text_.size() || text_[pos_] != '"') Fail("a string expected");
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("the string does not end");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
      // UTF-8 text would be taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("the string does not end");
      switch (const char e = text_[pos_++]) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code = Hex4();
          if (code >= 0xD800 && code < 0xDC00 && TakeWord("\\u")) {
            const std::uint32_t low = Hex4();
            if (low < 0xDC00 || low >= 0xE000) Fail("a broken surrogate pair");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default: Fail("an unknown escape");
      }
    }
  }

  // A view of the caller's text, which must outlive the parser; the values get copies of their
  // strings.
  std::string_view text_;
  std::size_t pos_ = 0;
};

namespace {
[[noreturn]] void WrongKind(JsonValue::Kind is, const char* wanted) {
  throw JsonError(std::string("JSON: ") + wanted + " expected, " + KindName(is) + " found");
}
}  // namespace

bool JsonValue::Boolean() const {
  if (kind_ != Kind::kBoolean) WrongKind(kind_, "a boolean");
  return boolean_;
}

std::int64_t JsonValue::Number() const {
  if (kind_ != Kind::kNumber) WrongKind(kind_, "a number");
  return number_;
}

const std::string& JsonValue::String() const {
  if (kind_ != Kind::kString) WrongKind(kind_, "a string");
  return string_;
}

const std::vector<JsonValue>& JsonValue::Array() const {
  if (kind_ != Kind::kArray) WrongKind(kind_, "an array");
  return array_;
}

// Unlike the operator of std::map, this never inserts a missing member. The reference lives only
// as long as the object it was taken from.
const JsonValue& JsonValue::operator[](const std::string& member) const {
  if (kind_ != Kind::kObject) WrongKind(kind_, "an object");
  const auto it = object_.find(member);
  if (it == object_.end()) throw JsonError("JSON: the member \"" + member + "\" is missing");
  return it->second;
}

// Gives false for a value that is no object, where the operator above throws. A member that holds
// null counts as present.
bool JsonValue::Has(const std::string& member) const {
  return kind_ == Kind::kObject && object_.count(member) > 0;
}

JsonValue ParseJson(std::string_view text) { return JsonParser(text).Document(); }

}  // namespace tobrel::cli
