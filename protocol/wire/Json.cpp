// JSON values, the strict reader and the compact writer (see Json.h).
#include "protocol/wire/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_set>

namespace wire {

namespace {

// One UTF-8 sequence at the start of `text`: its length when valid (and its
// code point in `codePoint`), or 0 with `badLength` the length of the longest
// start of a valid sequence found there (at least 1), which one U+FFFD replaces.
size_t Utf8Sequence(std::string_view text, uint32_t& codePoint, size_t& badLength) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // A bad lead byte still counts as one byte, because AppendJsonString moves on by badLength and
  // would stay on the same byte if this were 0.
  badLength = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t need;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;  // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    // Left over here are 0x80 to 0xC1 (continuation bytes, and the leads C0 and C1 that could
    // start nothing but overlong forms) and 0xF5 to 0xFF, which lie past U+10FFFF.
    return 0;
  }
  // Each continuation byte adds six bits: for E2 82 AC the lead leaves 0x02, 82 makes it 0x82 and
  // AC makes it 0x20AC, length 3. For E2 82 followed by 'A' the loop stops at i = 2 with badLength
  // 2, so the 'A' is kept for the next call.
  for (size_t i = 1; i <= need; ++i) {
    if (i >= text.size()) return 0;
    const unsigned char c = byte(i);
    // The narrowed range holds for the second byte alone. ED A0 fails here, since A0 is above 9F,
    // and badLength stays 1.
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (c < lo || c > hi) return 0;
    codePoint = (codePoint << 6) | (c & 0x3F);
    badLength = i + 1;
  }
  return need + 1;
}

// Encodes without checking: the caller must pass neither a surrogate nor a value above 0x10FFFF,
// and ReadEscape sorts surrogates out beforehand. 0xE9 takes the two-byte branch and becomes C3
// A9.
void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Recursive descent over one text with a single cursor, Pos_. Each Read method is entered with
// Pos_ on the first character of its construct and on success leaves it just behind the last one.
// A false result has gone through Fail, so callers pass it up at once and must not overwrite the
// error or move on.
class TReader {
 public:
  TReader(std::string_view text, TJsonParseError& error) : Text_(text), Error_(error) {}

  // ReadValue stops right behind the value, so whatever follows it, such as the second number in
  // "1 2", is caught here. By then `value` is already filled although the result is false.
  bool ReadDocument(TJsonValue& value) {
    SkipWhite();
    if (!ReadValue(value, 0)) return false;
    SkipWhite();
    if (Pos_ != Text_.size()) return Fail("unexpected text after the value");
    return true;
  }

 private:
  // The reported offset is Pos_ at the moment of the call, so a method that wants to point at an
  // earlier place sets Pos_ back first. Returning false lets callers write `return Fail(...)`.
  bool Fail(const char* message) {
    Error_.Offset = Pos_;
    Error_.Message = message;
    return false;
  }
  bool AtEnd() const { return Pos_ >= Text_.size(); }
  // Does no bounds check: AtEnd must have been ruled out for the current Pos_ first.
  char Peek() const { return Text_[Pos_]; }
  void SkipWhite() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++Pos_;
  }
  // A text cut short, such as "tru", gives a shorter substr and so compares unequal. Pos_ moves on
  // a match alone, which leaves the error offset at the word's first letter.
  bool Literal(std::string_view word) {
    if (Text_.substr(Pos_, word.size()) != word) return Fail("expected a value");
    Pos_ += word.size();
    return true;
  }

  // `depth` counts the arrays and objects around this value. Scalars add nothing to it, and the
  // two container readers receive the count with themselves included.
  bool ReadValue(TJsonValue& value, int depth) {
    if (AtEnd()) return Fail("expected a value");
    switch (Peek()) {
      case '{': return ReadObject(value, depth + 1);
      case '[': return ReadArray(value, depth + 1);
      case '"': {
        std::string text;
        if (!ReadString(text)) return false;
        value = TJsonValue(std::move(text));
        return true;
      }
      // The value is assigned before the word is checked, so a failed read may leave it changed.
      // Callers have to go by the result.
      case 't': value = TJsonValue(true); return Literal("true");
      case 'f': value = TJsonValue(false); return Literal("false");
      case 'n': value = TJsonValue(); return Literal("null");
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ReadNumber(value);
        return Fail("expected a value");
    }
  }

  bool ReadArray(TJsonValue& value, int depth) {
    // The outermost container has depth 1, so 64 nested ones pass and the 65th fails at its
    // opening bracket, before any further recursion.
    if (depth > kJsonMaxDepth) return Fail("nested too deep");
    ++Pos_;  // [
    TJsonValue::TArray items;
    SkipWhite();
    if (!AtEnd() && Peek() == ']') {
      ++Pos_;
      value = TJsonValue(std::move(items));
      return true;
    }
    for (;;) {
      SkipWhite();
      // The item is read in place. The reference stays good during the recursion because nested
      // reads fill vectors of their own. After a comma the loop comes back here, so "[1,]" fails
      // in ReadValue with "expected a value".
      items.emplace_back();
      if (!ReadValue(items.back(), depth)) return false;
      SkipWhite();
      if (AtEnd()) return Fail("expected ',' or ']' in an array");
      if (Peek() == ',') {
        ++Pos_;
        continue;
      }
      if (Peek() != ']') return Fail("expected ',' or ']' in an array");
      ++Pos_;
      value = TJsonValue(std::move(items));
      return true;
    }
  }

  bool ReadObject(TJsonValue& value, int depth) {
    if (depth > kJsonMaxDepth) return Fail("nested too deep");
    ++Pos_;  // {
    TJsonValue::TObject members;
    // One set for each object, so the same key may appear again in a nested object.
    std::unordered_set<std::string> seen;
    SkipWhite();
    if (!AtEnd() && Peek() == '}') {
      ++Pos_;
      value = TJsonValue(std::move(members));
      return true;
    }
    for (;;) {
      SkipWhite();
      if (AtEnd() || Peek() != '"') return Fail("expected a string as an object key");
      const size_t keyStart = Pos_;
      std::string key;
      if (!ReadString(key)) return false;
      // This has to run before the key is moved into `members`; afterwards the key would find
      // itself. Setting Pos_ back makes the error point at the opening quote of the second key.
      if (IsDuplicate(members, key, seen)) {
        Pos_ = keyStart;
        return Fail("duplicate key in an object");
      }
      SkipWhite();
      if (AtEnd() || Peek() != ':') return Fail("expected ':' after an object key");
      ++Pos_;
      SkipWhite();
      members.emplace_back(std::move(key), TJsonValue());
      if (!ReadValue(members.back().second, depth)) return false;
      SkipWhite();
      if (AtEnd()) return Fail("expected ',' or '}' in an object");
      if (Peek() == ',') {
        ++Pos_;
        continue;
      }
      if (Peek() != '}') return Fail("expected ',' or '}' in an object");
      ++Pos_;
      value = TJsonValue(std::move(members));
      return true;
    }
  }

  // A key already among `members`. Objects of requests are small and are
  // searched; a large one gets a set of its keys (`seen`, filled when it
  // grows past the small size), so a line full of keys costs no quadratic time.
  static bool IsDuplicate(const TJsonValue::TObject& members, const std::string& key,
                          std::unordered_set<std::string>& seen) {
    constexpr size_t kSmall = 16;
    if (members.size() < kSmall) {
      return std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
    }
    // The set is empty just once, when the 17th key arrives and 16 members are there to copy. From
    // then on the insert below adds each new key, which keeps the set in step with `members`.
    if (seen.empty()) {
      for (const auto& m : members) seen.insert(m.first);
    }
    return !seen.insert(key).second;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Pos_ advances after all four digits have proved good, so an error points at the first of them.
  // "00e9" gives 0xE9.
  bool ReadHex4(uint32_t& unit) {
    if (Text_.size() - Pos_ < 4) return Fail("expected four hexadecimal digits after \\u");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(Text_[Pos_ + i]);
      if (digit < 0) return Fail("expected four hexadecimal digits after \\u");
      unit = unit * 16 + static_cast<uint32_t>(digit);
    }
    Pos_ += 4;
    return true;
  }

  // Decodes into `out`, which the callers pass in empty. Escapes go through ReadEscape, while
  // plain ASCII runs and checked UTF-8 sequences are copied unchanged.
  bool ReadString(std::string& out) {
    ++Pos_;  // "
    for (;;) {
      if (AtEnd()) return Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') {
        ++Pos_;
        return true;
      }
      if (c < 0x20) return Fail("control character in a string");
      if (c == '\\') {
        if (!ReadEscape(out)) return false;
        continue;
      }
      if (c < 0x80) {
        // A run of plain ASCII at once.
        size_t end = Pos_ + 1;
        while (end < Text_.size()) {
          const unsigned char d = static_cast<unsigned char>(Text_[end]);
          if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
          ++end;
        }
        out.append(Text_.substr(Pos_, end - Pos_));
        Pos_ = end;
        continue;
      }
      uint32_t codePoint;
      size_t badLength;
      const size_t length = Utf8Sequence(Text_.substr(Pos_), codePoint, badLength);
      if (length == 0) return Fail("invalid UTF-8 in a string");
      out.append(Text_.substr(Pos_, length));
      Pos_ += length;
    }
  }

  bool ReadEscape(std::string& out) {
    ++Pos_;  // backslash
    if (AtEnd()) return Fail("unterminated string");
    const char c = Peek();
    ++Pos_;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default:
        // Steps back onto the character after the backslash, so that the offset names the unknown
        // escape itself.
        --Pos_;
        return Fail("invalid escape in a string");
    }
    // Pos_ is now behind the 'u', so two back is the backslash. Surrogate errors point there, even
    // when the second half of a pair is at fault.
    const size_t escapeStart = Pos_ - 2;
    uint32_t unit;
    if (!ReadHex4(unit)) return false;
    // A low half is legal solely as the second of a pair, and the branch below consumes it there;
    // one met first has no partner.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Pos_ = escapeStart;
      return Fail("lone surrogate escape in a string");
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      uint32_t second = 0;
      if (Text_.substr(Pos_, 2) != "\\u") {
        Pos_ = escapeStart;
        return Fail("lone surrogate escape in a string");
      }
      Pos_ += 2;
      if (!ReadHex4(second)) return false;
      if (second < 0xDC00 || second > 0xDFFF) {
        Pos_ = escapeStart;
        return Fail("lone surrogate escape in a string");
      }
      unit = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
    }
    AppendUtf8(out, unit);
    return true;
  }

  // Walks the JSON grammar by hand before converting, because from_chars alone would also take
  // forms JSON forbids, such as "01" or "5.".
  bool ReadNumber(TJsonValue& value) {
    const size_t start = Pos_;
    const auto digits = [&] {
      const size_t from = Pos_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++Pos_;
      return Pos_ - from;
    };
    if (Peek() == '-') ++Pos_;
    if (AtEnd() || Peek() < '0' || Peek() > '9') return Fail("expected a digit");
    if (Peek() == '0') {
      ++Pos_;
      if (!AtEnd() && Peek() >= '0' && Peek() <= '9') return Fail("leading zero in a number");
    } else {
      digits();
    }
    bool integral = true;
    if (!AtEnd() && Peek() == '.') {
      ++Pos_;
      integral = false;
      if (digits() == 0) return Fail("expected a digit after '.'");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++Pos_;
      integral = false;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++Pos_;
      if (digits() == 0) return Fail("expected a digit in the exponent");
    }
    const char* first = Text_.data() + start;
    const char* last = Text_.data() + Pos_;
    // An integer outside 64 signed bits is no error: 9223372036854775808 fails this conversion and
    // falls through to the double below.
    if (integral) {
      int64_t integer = 0;
      const auto [end, ec] = std::from_chars(first, last, integer);
      if (ec == std::errc() && end == last) {
        value = TJsonValue(integer);
        return true;
      }
    }
    double number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec == std::errc::result_out_of_range) {
      // Too small to tell from zero is zero; too large has no value.
      bool tiny = false;
      for (const char* p = first; p < last; ++p) {
        if (*p == 'e' || *p == 'E') tiny = p + 1 < last && p[1] == '-';
      }
      if (!tiny) {
        Pos_ = start;
        return Fail("number out of range");
      }
      number = *first == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != last) {
      Pos_ = start;
      return Fail("expected a number");
    }
    // The view points into Text_; ReadDouble copies it into the value, which may therefore outlive
    // the text.
    value = TJsonValue::ReadDouble(number, std::string_view(first, static_cast<size_t>(last - first)));
    return true;
  }

  std::string_view Text_;
  TJsonParseError& Error_;
  size_t Pos_ = 0;
};

// Gives the shortest text that reads back as the same double: 0.1 stays "0.1", 2.0 comes out as
// "2" and gets ".0", 1e22 becomes "1e+22" and needs nothing. JSON has no infinity or NaN, hence
// null for those.
void AppendDouble(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  const std::string_view text(buffer, ec == std::errc() ? static_cast<size_t>(end - buffer) : 0);
  out += text;
  // A double stays a double when read back: "2" would be an integer.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

}  // namespace

// String_ is free in a double, so it holds the text. A non-empty one makes AppendJson write it
// instead of formatting the number.
TJsonValue TJsonValue::ReadDouble(double value, std::string_view written) {
  TJsonValue number(value);
  number.String_ = written;
  return number;
}

// Searches in order and returns the first match. The pointer leads into Object_, so a later Add to
// the same object can invalidate it.
const TJsonValue* TJsonValue::Find(std::string_view key) const {
  if (Kind_ != TKind::Object) return nullptr;
  for (const auto& member : Object_) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

// Meant for null or an object: any other kind stays as it is, and Find and AppendJson would then
// not show the member. Keys are not compared with those present, so the caller keeps them unique.
// Returning *this allows chained calls.
TJsonValue& TJsonValue::Add(std::string key, TJsonValue value) {
  if (Kind_ == TKind::Null) Kind_ = TKind::Object;
  Object_.emplace_back(std::move(key), std::move(value));
  return *this;
}

// The kind changes for null alone, as in Add, so call it on null or an array.
TJsonValue& TJsonValue::Push(TJsonValue value) {
  if (Kind_ == TKind::Null) Kind_ = TKind::Array;
  Array_.push_back(std::move(value));
  return *this;
}

// The kind is compared first, so the integer 1 and the double 1.0 differ. Arrays and objects
// recurse through their vectors' own comparison.
bool operator==(const TJsonValue& a, const TJsonValue& b) {
  if (a.Kind_ != b.Kind_) return false;
  switch (a.Kind_) {
    case TJsonValue::TKind::Null: return true;
    case TJsonValue::TKind::Boolean: return a.Boolean_ == b.Boolean_;
    case TJsonValue::TKind::Integer: return a.Integer_ == b.Integer_;
    case TJsonValue::TKind::Double:
      // The sign test tells -0.0 from 0.0, which == treats as equal. The text a double was read
      // from does not count, so 1.0 and 1.00 are equal; a NaN equals nothing, itself included.
      return a.Double_ == b.Double_ && std::signbit(a.Double_) == std::signbit(b.Double_);
    case TJsonValue::TKind::String: return a.String_ == b.String_;
    case TJsonValue::TKind::Array: return a.Array_ == b.Array_;
    case TJsonValue::TKind::Object: return a.Object_ == b.Object_;
  }
  return false;
}

const char* JsonKindName(TJsonValue::TKind kind) {
  switch (kind) {
    case TJsonValue::TKind::Null: return "null";
    case TJsonValue::TKind::Boolean: return "a boolean";
    case TJsonValue::TKind::Integer: return "an integer";
    case TJsonValue::TKind::Double: return "a number with a fraction";
    case TJsonValue::TKind::String: return "a string";
    case TJsonValue::TKind::Array: return "an array";
    case TJsonValue::TKind::Object: return "an object";
  }
  return "a value";
}

// `error` is written on failure and otherwise left as it was, so look at the result and not at the
// message.
bool ParseJson(std::string_view text, TJsonValue& value, TJsonParseError& error) {
  TReader reader(text, error);
  return reader.ReadDocument(value);
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      uint32_t codePoint;
      size_t badLength;
      const size_t length = Utf8Sequence(text.substr(pos), codePoint, badLength);
      // One mark stands for the whole bad stretch: E2 82 before a quote gives one, while C0 AF
      // gives two, as neither byte can start a sequence.
      if (length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD
        pos += badLength;
      } else {
        out.append(text.substr(pos, length));
        pos += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++pos;
  }
  out += '"';
}

// Appends to `out` without clearing it, which lets the recursion build nested values in one
// string. It sets no depth limit; text nested deeper than kJsonMaxDepth is refused by ParseJson.
void AppendJson(std::string& out, const TJsonValue& value) {
  switch (value.Kind()) {
    case TJsonValue::TKind::Null: out += "null"; return;
    case TJsonValue::TKind::Boolean: out += value.AsBoolean() ? "true" : "false"; return;
    case TJsonValue::TKind::Integer: {
      // The longest 64-bit integer, -9223372036854775808, takes 20 characters. to_chars adds no
      // NUL, so `end` marks the length.
      char buffer[24];
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.AsInteger());
      out.append(buffer, ec == std::errc() ? end : buffer);
      return;
    }
    case TJsonValue::TKind::Double:
      if (!value.DoubleAsRead().empty()) {
        out += value.DoubleAsRead();
      } else {
        AppendDouble(out, value.AsDouble());
      }
      return;
    case TJsonValue::TKind::String: AppendJsonString(out, value.AsString()); return;
    case TJsonValue::TKind::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : value.AsArray()) {
        if (!first) out += ',';
        first = false;
        AppendJson(out, item);
      }
      out += ']';
      return;
    }
    case TJsonValue::TKind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.AsObject()) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendJson(out, member);
      }
      out += '}';
      return;
    }
  }
}

std::string WriteJson(const TJsonValue& value) {
  std::string out;
  AppendJson(out, value);
  return out;
}

// Uses the same Utf8Sequence as the reader and the writer, so a text that passes here is written
// without any U+FFFD. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    uint32_t codePoint;
    size_t badLength;
    const size_t length = Utf8Sequence(text.substr(pos), codePoint, badLength);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

}  // namespace wire
