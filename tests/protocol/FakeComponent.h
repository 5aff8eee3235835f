/*
 * Gives tests a component whose properties are reached through a table of getter and setter
 * lambdas. Each entry casts the component back to its own type and moves values through a variant:
 * integers and booleans as a 64-bit number, texts and the enumeration as a string, objects as a
 * pointer. The class info is built on first use from that table and points into it. Counters for
 * the two object properties record setter calls, so a test can tell a write of equal content from
 * no write.
 */
#pragma once
// A small component with a hand-made property table, one property of each
// kind the property step treats differently: integer, boolean, short and long
// strings, a string list, a non-list object, an enumeration, a 64-bit integer
// and a Unicode string, plus the component's Name.
#include <string>
#include <vector>

#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/StringList.h"
#include "toolkit/runtime/TypInfo.h"

class TFakeFont : public TObject {
 public:
  int WriteCount = 0;
};

class TFakeControl : public TComponent {
 public:
  explicit TFakeControl(TComponent* owner = nullptr) : TComponent(owner) {}
  const TClassInfo& ClassType() const override { return ClassInfo(); }

  int64_t Left = 0;
  bool Visible = false;
  std::string Caption;
  std::string Text;
  std::string Hint;
  // Align, Big and WideText start with values of their own, so a test can tell an ignored write
  // from one that emptied the field.
  std::string Align = "alNone";
  int64_t Big = 5;
  std::string WideText = "wide";
  TStringList Items;
  TFakeFont Font;
  int ItemsWriteCount = 0;

  static const TClassInfo& ClassInfo() {
    static const TClassInfo info = [] {
      TClassInfo c;
      c.ClassName = "TFakeControl";
      // The class info is given the addresses of the table's entries. They stay valid because the
      // table is a static const vector that is not resized after it is built.
      for (const TPropInfo& prop : Props()) c.AddProp(&prop);
      return c;
    }();
    return info;
  }

 private:
  // The cast is unchecked: the table's lambdas must be called with a TFakeControl.
  static TFakeControl& Self(TComponent& c) { return static_cast<TFakeControl&>(c); }
  static const std::string& AsText(const TValue& v) { return std::get<std::string>(v); }
  // std::get throws std::bad_variant_access when the value holds another type, so passing a text
  // to an integer setter does not go unnoticed.
  static int64_t Number(const TValue& v) { return std::get<int64_t>(v); }

  static const std::vector<TPropInfo>& Props() {
    static const std::vector<TPropInfo> props = {
        {"Left", "Integer", TTypeKind::tkInteger, "",
         [](TComponent& c) -> TValue { return Self(c).Left; },
         [](TComponent& c, const TValue& v) { Self(c).Left = Number(v); }},
        {"Visible", "Boolean", TTypeKind::tkBool, "",
         [](TComponent& c) -> TValue { return int64_t{Self(c).Visible ? 1 : 0}; },
         [](TComponent& c, const TValue& v) { Self(c).Visible = Number(v) != 0; }},
        {"Caption", "TTranslateString", TTypeKind::tkAString, "",
         [](TComponent& c) -> TValue { return Self(c).Caption; },
         [](TComponent& c, const TValue& v) { Self(c).Caption = AsText(v); }},
        {"Text", "AnsiString", TTypeKind::tkLString, "",
         [](TComponent& c) -> TValue { return Self(c).Text; },
         [](TComponent& c, const TValue& v) { Self(c).Text = AsText(v); }},
        {"Hint", "ShortString", TTypeKind::tkSString, "",
         [](TComponent& c) -> TValue { return Self(c).Hint; },
         [](TComponent& c, const TValue& v) { Self(c).Hint = AsText(v); }},
        {"Name", "TComponentName", TTypeKind::tkAString, "",
         [](TComponent& c) -> TValue { return c.Name(); },
         [](TComponent& c, const TValue& v) { c.SetName(AsText(v)); }},
        {"Items", "TStrings", TTypeKind::tkClass, "TStrings",
         [](TComponent& c) -> TValue { return static_cast<TObject*>(&Self(c).Items); },
         [](TComponent& c, const TValue& v) {
           // Counted before the type check, so a write with an object that is no TStrings still
           // shows in the count while the items stay as they were.
           ++Self(c).ItemsWriteCount;
           if (auto* source = dynamic_cast<TStrings*>(std::get<TObject*>(v))) Self(c).Items.Assign(*source);
         }},
        {"Font", "TFont", TTypeKind::tkClass, "TFont",
         [](TComponent& c) -> TValue { return static_cast<TObject*>(&Self(c).Font); },
         [](TComponent& c, const TValue&) { ++Self(c).Font.WriteCount; }},
        {"Align", "TAlign", TTypeKind::tkEnumeration, "",
         [](TComponent& c) -> TValue { return Self(c).Align; },
         [](TComponent& c, const TValue& v) { Self(c).Align = AsText(v); }},
        {"Big", "Int64", TTypeKind::tkInt64, "",
         [](TComponent& c) -> TValue { return Self(c).Big; },
         [](TComponent& c, const TValue& v) { Self(c).Big = Number(v); }},
        {"WideText", "UnicodeString", TTypeKind::tkUString, "",
         [](TComponent& c) -> TValue { return Self(c).WideText; },
         [](TComponent& c, const TValue& v) { Self(c).WideText = AsText(v); }},
    };
    return props;
  }
};
