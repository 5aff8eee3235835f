#include "protocol/PropertyAccess.h"

#include <string>

#include "protocol/CommaText.h"
#include "protocol/StrToInt.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/TypInfo.h"
#include "util/LogValue.h"
#include "util/common.h"

namespace {

// The suffix of a dotted name that reaches a string list as comma-text;
// compared exactly, letter case included.
constexpr std::string_view kCommaTextSuffix = "CommaText";

bool IsTextKind(TTypeKind kind) {
  // Short and long strings. Wide and Unicode strings, like every other kind,
  // are left alone.
  return kind == TTypeKind::tkSString || kind == TTypeKind::tkLString || kind == TTypeKind::tkAString;
}

// Writes a published property from the text of a name=value item. Kinds
// other than integer, boolean and string are ignored.
void WritePublished(TComponent& target, const TPropInfo& prop, const std::string& value) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
      SetOrdProp(target, prop, StrToInt(value));
      return;
    case TTypeKind::tkBool:
      // Any non-zero number writes true. The ordinal would otherwise be stored
      // as it came (a boolean keeps a whole byte), and a later get would answer
      // 2 where every reader of a boolean expects 0 or 1.
      SetOrdProp(target, prop, StrToInt(value) != 0 ? 1 : 0);
      return;
    default:
      if (IsTextKind(prop.Kind)) SetStrProp(target, prop, value);
      return;
  }
}

// The value part of a get reply item for a published property; empty for the
// kinds that are not read.
std::string ReadPublished(TComponent& target, const TPropInfo& prop) {
  if (prop.Kind == TTypeKind::tkInteger || prop.Kind == TTypeKind::tkBool)
    return std::to_string(GetOrdProp(target, prop));
  if (IsTextKind(prop.Kind)) return GetStrProp(target, prop);
  return {};
}

// The string list that a class-kind property holds, or nullptr when the
// property holds anything else (a number, a text, a font, nothing at all).
TStrings* HeldStringList(TComponent& target, const TPropInfo& prop) {
  if (prop.Kind != TTypeKind::tkClass) return nullptr;
  return dynamic_cast<TStrings*>(GetObjectProp(target, prop));
}

// The lines that repeat an item or its parts hold at most the first bytes of
// them (util/LogValue.h); "properties: " keeps the whole token.
void LogItem(int index, const std::string& item) {
  LogMsg(LoggedValue("properties[" + std::to_string(index) + "]: ", item));
}

void LogWrongProperty(const TStringList& parts) { LogMsg(LoggedValue("Wrong property: ", GetCommaText(parts))); }

// A name that is no published property, taken as property and suffix: its
// parts at the dots go into `parts` and the log, and the descriptor of the
// property before the dot is returned (raising EPropertyError when there is
// none). A name that has not exactly one dot is logged as a wrong property;
// nullptr then.
const TPropInfo* DottedProperty(TComponent& target, const std::string& name, TStringList& parts) {
  if (SplitString(name, '.', parts) != 2) {
    LogWrongProperty(parts);
    return nullptr;
  }
  LogMsg(LoggedValue("Property: ", GetCommaText(parts)));
  return &FindPropInfo(target, parts[0]);
}

// A dotted name whose first part is published but holds no string list is
// neither written with a decoded list nor read as one: it is logged and skipped.
void LogNotAStringList(const std::string& propertyName) { LogMsg("Not a string list: " + propertyName); }

// The size of a get reply, counted item by item as the items are read, so
// that a reply past the bound is never built.
class TReplySize {
 public:
  // Counts item `index` as it will be sent (with the delimiter before it);
  // raises EReplyTooLarge when the reply would pass the bound.
  void Add(int index, const std::string& item) {
    const size_t added = CommaTextItemSize(item) + (index > 0 ? 1 : 0);
    if (added > kMaxReplySize - size_) throw EReplyTooLarge();
    size_ += added;
  }

 private:
  size_t size_ = 0;
};

}  // namespace

EReplyTooLarge::EReplyTooLarge()
    : Exception("Reply too large (more than " + std::to_string(kMaxReplySize) + " bytes)") {}

TStepResult ApplyPropertyList(TComponent& target, std::string_view token) {
  LogMsg("properties: " + std::string(token));
  TStringList items;
  const int count = SplitString(token, ',', items);
  TStringList parts;
  for (int i = 0; i < count; ++i) {
    const std::string& item = items[i];
    LogItem(i, item);

    if (SplitString(item, '=', parts) != 2) {
      LogWrongProperty(parts);
      return TStepResult::Abandoned;
    }
    const std::string name = parts[0];
    const std::string value = parts[1];

    if (const TPropInfo* prop = GetPropInfo(target, name)) {
      WritePublished(target, *prop, value);
      continue;
    }

    const TPropInfo* prop = DottedProperty(target, name, parts);
    if (!prop) return TStepResult::Abandoned;
    if (parts[1] != kCommaTextSuffix) continue;
    // Told by the property's type, so that the widget's list is read once:
    // by the setter that copies the entries into it.
    if (!HoldsStringList(*prop)) {
      LogNotAStringList(parts[0]);
      continue;
    }
    TStringList decoded;
    SetCommaText(decoded, value);
    SetObjectProp(target, *prop, &decoded);
  }
  return TStepResult::Completed;
}

std::optional<std::string> ReadPropertyList(TComponent& target, std::string_view token) {
  LogMsg("properties: " + std::string(token));
  TStringList items;
  const int count = SplitString(token, ',', items);
  TStringList parts;
  TReplySize replySize;
  for (int i = 0; i < count; ++i) {
    const std::string name = items[i];
    LogItem(i, name);

    // The item as it will be sent: name=value, or the name as written when
    // nothing was read.
    std::optional<std::string> value;
    if (const TPropInfo* published = GetPropInfo(target, name)) {
      LogMsg("isPublishedProp");
      value = ReadPublished(target, *published);
    } else {
      LogMsg("no Published");
      const TPropInfo* prop = DottedProperty(target, name, parts);
      if (!prop) return std::nullopt;
      if (parts[1] == kCommaTextSuffix) {
        if (TStrings* list = HeldStringList(target, *prop))
          value = GetCommaText(*list);
        else
          LogNotAStringList(parts[0]);
      }
    }
    // The message text is literally "sl[i] "; no index is filled in. What it
    // repeats is the value read, after the name and "=", or else the item.
    std::string item = value ? name + "=" + *value : name;
    replySize.Add(i, item);
    LogMsg(value ? LoggedValue("sl[i] " + name + "=", *value) : LoggedValue("sl[i] ", name));
    items.Put(i, std::move(item));
  }
  return GetCommaText(items);
}
