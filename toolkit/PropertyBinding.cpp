// Read and write access of every published property, and the owner
// constructors of the control classes.
//
// A property reaches the control's real state where Qt has it (bounds,
// texts, check states, items, ...). The others keep a value stored on the
// control once written, and read their default from the table below until
// then. Enumeration, set, character and 64-bit values the protocol cannot
// write; they read the toolkit's value names.
#include "toolkit/PropertyBinding.h"

#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "toolkit/ClassInfos.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

namespace {

using TRead = std::function<TValue(TComponent&)>;
using TWrite = std::function<void(TComponent&, const TValue&)>;

// An empty Write marks a property that can be read only; BindPropertyAccess copies both members
// into the property's info as they are.
struct TAccess {
  TRead Read;
  TWrite Write;
};

// The version that Form1's LCLVersion reports: this toolkit's own, in the
// four-part form such version texts have.
constexpr const char* kToolkitVersion = "0.1.0.0";

// The tables go by names, so nothing in the types ties an entry to the component it is called
// with. The checked cast turns a mismatch into an exception instead of a call on the wrong class.
template <class T>
T& As(TComponent& component) {
  if (auto* typed = dynamic_cast<T*>(&component)) return *typed;
  throw Exception("Property access on an instance of another class");
}

// Like the two functions below, this never fails: a value of another kind counts as the neutral
// one, here 0, there the empty text or null. Kinds therefore have to be checked before a write
// gets this far.
int64_t OrdinalOf(const TValue& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return *number;
  return 0;
}

std::string TextOf(const TValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

TObject* ObjectOf(const TValue& value) {
  if (const auto* object = std::get_if<TObject*>(&value)) return *object;
  return nullptr;
}

// An ordinal (integer or boolean) read through a getter and written through a setter.
template <class T, class R>
TAccess Ordinal(R (T::*get)() const) {
  // Integers and booleans both travel as int64_t, so true reads as 1. The empty second member
  // makes the property read-only.
  return {[get](TComponent& c) -> TValue { return static_cast<int64_t>((As<T>(c).*get)()); }, {}};
}

// Takes the reading side from the overload above and adds the setter. The setter's parameter type
// picks the conversion: for bool, 0 is false and any other number true, and for the rest the
// number is cast to the parameter's type.
template <class T, class R, class A>
TAccess Ordinal(R (T::*get)() const, void (T::*set)(A)) {
  TAccess access = Ordinal(get);
  access.Write = [set](TComponent& c, const TValue& v) {
    if constexpr (std::is_same_v<A, bool>)
      (As<T>(c).*set)(OrdinalOf(v) != 0);
    else
      (As<T>(c).*set)(static_cast<A>(OrdinalOf(v)));
  };
  return access;
}

// Used alone for texts and for enumeration and set values, which are read as names and have no
// writer.
template <class T>
TAccess Text(std::string (T::*get)() const) {
  return {[get](TComponent& c) -> TValue { return (As<T>(c).*get)(); }, {}};
}

template <class T>
TAccess Text(std::string (T::*get)() const, void (T::*set)(const std::string&)) {
  TAccess access = Text(get);
  access.Write = [set](TComponent& c, const TValue& v) { (As<T>(c).*set)(TextOf(v)); };
  return access;
}

// A string list that is the control's own: writing copies the given list's entries.
template <class T>
TAccess Strings(TStrings* (T::*get)()) {
  // Reading gives the address of the control's own list as a TObject, the form in which object
  // values are passed. That address stays the same when the list is written, since only the
  // entries are copied.
  return {[get](TComponent& c) -> TValue { return static_cast<TObject*>((As<T>(c).*get)()); },
          [get](TComponent& c, const TValue& v) {
            // Null and objects that are not string lists fail the cast, and the write then leaves
            // the control's entries alone.
            if (const auto* source = dynamic_cast<const TStrings*>(ObjectOf(v))) (As<T>(c).*get)()->Assign(*source);
          }};
}

// A sub-object of the control, identified by its address.
template <class T, class Part>
TAccess Object(Part T::*part) {
  // The part is a member of the component itself, so the address is valid only as long as the
  // component lives. There is no writer: a part can be read but not replaced.
  return {[part](TComponent& c) -> TValue { return static_cast<TObject*>(&(As<T>(c).*part)); }, {}};
}

// Like Object, but for the parts that TControl hands out through Parts(), so one entry serves
// every control class that publishes the name.
template <class Part>
TAccess ControlPart(Part TControlParts::*part) {
  return {[part](TComponent& c) -> TValue { return static_cast<TObject*>(&(As<TControl>(c).Parts().*part)); }, {}};
}

// For properties that read the same on every instance; the component is not even looked at.
TAccess Constant(TValue value) {
  return {[value = std::move(value)](TComponent&) -> TValue { return value; }, {}};
}

using TAccessTable = std::map<std::pair<std::string_view, std::string_view>, TAccess, std::less<>>;

// Access to the widget's real state. Class "" applies to every class that publishes the name.
const TAccessTable& Accesses() {
  // Built at the first call and kept for the rest of the program. The keys are string_views, which
  // is sound because they refer to string literals; a key made from a temporary string would
  // dangle.
  static const TAccessTable table = [] {
    TAccessTable t;
    // Every component.
    t[{"", "Name"}] = {[](TComponent& c) -> TValue { return c.Name(); },
                       [](TComponent& c, const TValue& v) { c.SetName(TextOf(v)); }};
    // Name and Tag go straight to TComponent and do not pass through As, so they work on
    // components that are not controls.
    t[{"", "Tag"}] = {[](TComponent& c) -> TValue { return c.Tag(); },
                      [](TComponent& c, const TValue& v) { c.SetTag(OrdinalOf(v)); }};
    // Every control.
    t[{"", "Left"}] = Ordinal(&TControl::Left, &TControl::SetLeft);
    t[{"", "Top"}] = Ordinal(&TControl::Top, &TControl::SetTop);
    t[{"", "Width"}] = Ordinal(&TControl::Width, &TControl::SetWidth);
    t[{"", "Height"}] = Ordinal(&TControl::Height, &TControl::SetHeight);
    t[{"", "ClientWidth"}] = Ordinal(&TControl::ClientWidth, &TControl::SetClientWidth);
    t[{"", "ClientHeight"}] = Ordinal(&TControl::ClientHeight, &TControl::SetClientHeight);
    t[{"", "Visible"}] = Ordinal(&TControl::Visible, &TControl::SetVisible);
    t[{"", "Enabled"}] = Ordinal(&TControl::Enabled, &TControl::SetEnabled);
    t[{"", "Cursor"}] = Ordinal(&TControl::Cursor, &TControl::SetCursor);
    t[{"", "ShowHint"}] = Ordinal(&TControl::ShowHint, &TControl::SetShowHint);
    t[{"", "ParentShowHint"}] = Ordinal(&TControl::ParentShowHint, &TControl::SetParentShowHint);
    t[{"", "Color"}] = Ordinal(&TControl::Color, &TControl::SetColor);
    t[{"", "AutoSize"}] = Ordinal(&TControl::AutoSize, &TControl::SetAutoSize);
    t[{"", "TabOrder"}] = Ordinal(&TControl::TabOrder, &TControl::SetTabOrder);
    t[{"", "TabStop"}] = Ordinal(&TControl::TabStop, &TControl::SetTabStop);
    // Caption and Text are two names for one state; the class's declaration decides which of them
    // it publishes.
    t[{"", "Caption"}] = Text(&TControl::GetText, &TControl::SetText);
    t[{"", "Text"}] = Text(&TControl::GetText, &TControl::SetText);
    t[{"", "Hint"}] = Text(&TControl::Hint, &TControl::SetHint);
    t[{"", "Font"}] = ControlPart(&TControlParts::Font);
    t[{"", "Constraints"}] = ControlPart(&TControlParts::Constraints);
    t[{"", "BorderSpacing"}] = ControlPart(&TControlParts::BorderSpacing);
    t[{"", "AnchorSideLeft"}] = ControlPart(&TControlParts::AnchorSideLeft);
    t[{"", "AnchorSideTop"}] = ControlPart(&TControlParts::AnchorSideTop);
    t[{"", "AnchorSideRight"}] = ControlPart(&TControlParts::AnchorSideRight);
    t[{"", "AnchorSideBottom"}] = ControlPart(&TControlParts::AnchorSideBottom);
    t[{"", "ChildSizing"}] = ControlPart(&TControlParts::ChildSizing);
    // These read as null and have no writer, whatever the class.
    for (std::string_view none : {"Action", "PopupMenu", "FocusControl", "ActiveControl", "Menu", "PopupParent"})
      t[{"", none}] = Constant(static_cast<TObject*>(nullptr));

    // From here on the entries are for one class. Find tries them before the general ones, so a
    // class can give a common name its own access.
    t[{"TScrollBar", "Min"}] = Ordinal(&TScrollBar::Min, &TScrollBar::SetMin);
    t[{"TScrollBar", "Max"}] = Ordinal(&TScrollBar::Max, &TScrollBar::SetMax);
    t[{"TScrollBar", "Position"}] = Ordinal(&TScrollBar::Position, &TScrollBar::SetPosition);
    t[{"TScrollBar", "SmallChange"}] = Ordinal(&TScrollBar::SmallChange, &TScrollBar::SetSmallChange);
    t[{"TScrollBar", "LargeChange"}] = Ordinal(&TScrollBar::LargeChange, &TScrollBar::SetLargeChange);
    // A getter alone: the value is read as a name and cannot be written.
    t[{"TScrollBar", "Kind"}] = Text(&TScrollBar::Kind);

    t[{"TComboBox", "ItemIndex"}] = Ordinal(&TComboBox::ItemIndex, &TComboBox::SetItemIndex);
    t[{"TComboBox", "Items"}] = Strings(&TComboBox::Items);
    t[{"TComboBox", "MaxLength"}] = Ordinal(&TComboBox::MaxLength, &TComboBox::SetMaxLength);
    t[{"TComboBox", "ReadOnly"}] = Ordinal(&TComboBox::ReadOnly, &TComboBox::SetReadOnly);
    t[{"TComboBox", "Sorted"}] = Ordinal(&TComboBox::Sorted, &TComboBox::SetSorted);
    t[{"TComboBox", "DropDownCount"}] = Ordinal(&TComboBox::DropDownCount, &TComboBox::SetDropDownCount);
    t[{"TComboBox", "AutoComplete"}] = Ordinal(&TComboBox::AutoComplete, &TComboBox::SetAutoComplete);
    // Put together from the AutoComplete state at each reading, so there is nothing to write.
    t[{"TComboBox", "AutoCompleteText"}] = Text(&TComboBox::AutoCompleteText);

    t[{"TListBox", "ItemIndex"}] = Ordinal(&TListBox::ItemIndex, &TListBox::SetItemIndex);
    // A write ends in TListBox::SetEntries, so a sorted list box sorts what it is given.
    t[{"TListBox", "Items"}] = Strings(&TListBox::Items);
    t[{"TListBox", "MultiSelect"}] = Ordinal(&TListBox::MultiSelect, &TListBox::SetMultiSelect);
    t[{"TListBox", "ExtendedSelect"}] = Ordinal(&TListBox::ExtendedSelect, &TListBox::SetExtendedSelect);
    t[{"TListBox", "Sorted"}] = Ordinal(&TListBox::Sorted, &TListBox::SetSorted);
    t[{"TListBox", "TopIndex"}] = Ordinal(&TListBox::TopIndex, &TListBox::SetTopIndex);

    t[{"TEdit", "ReadOnly"}] = Ordinal(&TEdit::ReadOnly, &TEdit::SetReadOnly);
    t[{"TEdit", "MaxLength"}] = Ordinal(&TEdit::MaxLength, &TEdit::SetMaxLength);
    t[{"TEdit", "NumbersOnly"}] = Ordinal(&TEdit::NumbersOnly, &TEdit::SetNumbersOnly);
    t[{"TEdit", "TextHint"}] = Text(&TEdit::TextHint, &TEdit::SetTextHint);
    t[{"TEdit", "EchoMode"}] = Text(&TEdit::EchoMode);
    t[{"TEdit", "Alignment"}] = Text(&TEdit::Alignment);

    t[{"TMemo", "Lines"}] = Strings(&TMemo::Lines);
    t[{"TMemo", "ReadOnly"}] = Ordinal(&TMemo::ReadOnly, &TMemo::SetReadOnly);
    t[{"TMemo", "WantTabs"}] = Ordinal(&TMemo::WantTabs, &TMemo::SetWantTabs);
    t[{"TMemo", "WordWrap"}] = Ordinal(&TMemo::WordWrap, &TMemo::SetWordWrap);

    t[{"TStaticText", "Transparent"}] = Ordinal(&TStaticText::Transparent, &TStaticText::SetTransparent);
    t[{"TStaticText", "Alignment"}] = Text(&TStaticText::Alignment);

    t[{"TButton", "Default"}] = Ordinal(&TButton::Default, &TButton::SetDefault);

    // Find knows nothing of ancestors, so the members shared through TCheckableControl are entered
    // once for each class that publishes them. A new descendant needs its own entries, or its
    // Checked would become a merely stored value.
    t[{"TCheckBox", "Checked"}] = Ordinal(&TCheckableControl::Checked, &TCheckableControl::SetChecked);
    t[{"TCheckBox", "AllowGrayed"}] = Ordinal(&TCheckableControl::AllowGrayed, &TCheckableControl::SetAllowGrayed);
    t[{"TCheckBox", "State"}] = Text(&TCheckableControl::State);
    t[{"TCheckBox", "Alignment"}] = Text(&TCheckBox::Alignment);
    t[{"TToggleBox", "Checked"}] = Ordinal(&TCheckableControl::Checked, &TCheckableControl::SetChecked);
    t[{"TToggleBox", "AllowGrayed"}] = Ordinal(&TCheckableControl::AllowGrayed, &TCheckableControl::SetAllowGrayed);
    t[{"TToggleBox", "State"}] = Text(&TCheckableControl::State);
    t[{"TRadioButton", "Checked"}] = Ordinal(&TCheckableControl::Checked, &TCheckableControl::SetChecked);
    t[{"TRadioButton", "Alignment"}] = Text(&TRadioButton::Alignment);

    t[{"TLabel", "WordWrap"}] = Ordinal(&TLabel::WordWrap, &TLabel::SetWordWrap);
    t[{"TLabel", "Transparent"}] = Ordinal(&TLabel::Transparent, &TLabel::SetTransparent);
    t[{"TLabel", "Alignment"}] = Text(&TLabel::Alignment);
    t[{"TLabel", "Layout"}] = Text(&TLabel::Layout);

    // The key is the class name under which the form is published, although the members belong to
    // TForm.
    t[{"TForm1", "AlphaBlend"}] = Ordinal(&TForm::AlphaBlend, &TForm::SetAlphaBlend);
    t[{"TForm1", "AlphaBlendValue"}] = Ordinal(&TForm::AlphaBlendValue, &TForm::SetAlphaBlendValue);
    // No setter is given, so the form's resolution can only be read.
    t[{"TForm1", "PixelsPerInch"}] = Ordinal(&TForm::PixelsPerInch);
    t[{"TForm1", "WindowState"}] = Text(&TForm::WindowState);
    t[{"TForm1", "AllowDropFiles"}] = Ordinal(&TForm::AllowDropFiles, &TForm::SetAllowDropFiles);
    t[{"TForm1", "HorzScrollBar"}] = Object(&TForm::HorzScrollBar);
    t[{"TForm1", "VertScrollBar"}] = Object(&TForm::VertScrollBar);
    t[{"TForm1", "Icon"}] = Object(&TForm::Icon);
    return t;
  }();
  return table;
}

using TDefaultTable = std::map<std::pair<std::string_view, std::string_view>, TValue, std::less<>>;

// Defaults of the properties without a place in Qt. Class "" applies to
// every class that publishes the name.
const TDefaultTable& Defaults() {
  static const TDefaultTable table = [] {
    const auto I = [](int64_t v) { return TValue{v}; };
    const auto S = [](const char* v) { return TValue{std::string(v)}; };
    TDefaultTable t;
    t[{"", "DragCursor"}] = I(crDrag);
    t[{"", "HelpContext"}] = I(0);
    t[{"", "HelpKeyword"}] = S("");
    // Names are compared with regard to case, so both spellings need an entry here, as do BidiMode
    // and BiDiMode below.
    t[{"", "ParentBidiMode"}] = I(1);
    t[{"", "ParentBiDiMode"}] = I(1);
    t[{"", "ParentFont"}] = I(1);
    // The entry for the class wins over the general one: ParentFont reads 0 on TForm1 and 1
    // elsewhere until it is written.
    t[{"TForm1", "ParentFont"}] = I(0);
    t[{"", "ParentColor"}] = I(1);
    // Agrees with the Stored(false) rows for ParentColor in the declarations of the list box and
    // the combo box; change both together.
    for (std::string_view cls : {"TEdit", "TMemo", "TListBox", "TComboBox"}) t[{cls, "ParentColor"}] = I(0);
    t[{"", "DockSite"}] = I(0);
    t[{"", "ModalResult"}] = I(0);  // mrNone
    t[{"", "Cancel"}] = I(0);
    t[{"", "AutoSelect"}] = I(1);
    t[{"", "HideSelection"}] = I(1);
    t[{"", "TextHintFontColor"}] = I(clGrayText);
    t[{"", "ClickOnSelChange"}] = I(1);
    t[{"", "Columns"}] = I(0);
    t[{"", "IntegralHeight"}] = I(0);
    t[{"", "ItemHeight"}] = I(0);
    t[{"", "ItemWidth"}] = I(0);
    t[{"", "ScrollWidth"}] = I(0);
    t[{"", "ShowAccelChar"}] = I(1);
    t[{"", "OptimalFill"}] = I(0);
    t[{"", "ArrowKeysTraverseList"}] = I(1);
    t[{"", "AutoDropDown"}] = I(0);
    t[{"", "PageSize"}] = I(0);
    // Reached only by classes without their own MaxLength access; for TEdit and TComboBox the
    // table above answers first.
    t[{"", "MaxLength"}] = I(0);
    t[{"", "WantReturns"}] = I(1);
    t[{"", "AutoScroll"}] = I(0);
    t[{"", "BorderWidth"}] = I(0);
    t[{"", "KeyPreview"}] = I(0);
    t[{"", "UseDockManager"}] = I(0);
    t[{"", "HelpFile"}] = S("");
    t[{"", "SessionProperties"}] = S("");
    t[{"", "LCLVersion"}] = S(kToolkitVersion);
    t[{"", "PasswordChar"}] = I(0);

    // From here on the values are enumeration names, and sets as names joined by commas without
    // spaces.
    t[{"", "Align"}] = S("alNone");
    t[{"", "Anchors"}] = S("akTop,akLeft");
    t[{"", "BidiMode"}] = S("bdLeftToRight");
    t[{"", "BiDiMode"}] = S("bdLeftToRight");
    t[{"", "DragKind"}] = S("dkDrag");
    t[{"", "DragMode"}] = S("dmManual");
    t[{"", "HelpType"}] = S("htContext");
    t[{"", "BorderStyle"}] = S("bsSingle");
    t[{"TForm1", "BorderStyle"}] = S("bsSizeable");
    t[{"TStaticText", "BorderStyle"}] = S("sbsSunken");
    t[{"", "CharCase"}] = S("ecNormal");
    // Classes with an Alignment getter in the access table never come to this entry.
    t[{"", "Alignment"}] = S("taLeftJustify");
    t[{"TComboBox", "Style"}] = S("csDropDown");
    t[{"TListBox", "Style"}] = S("lbStandard");
    t[{"", "ScrollBars"}] = S("ssNone");
    t[{"", "TextHintFontStyle"}] = S("");
    t[{"", "FormStyle"}] = S("fsNormal");
    // Kept to TForm1, because Position on TScrollBar is a number.
    t[{"TForm1", "Position"}] = S("poDesigned");
    t[{"", "DefaultMonitor"}] = S("dmActiveForm");
    t[{"", "PopupMode"}] = S("pmNone");
    t[{"", "ShowInTaskBar"}] = S("stDefault");
    t[{"", "BorderIcons"}] = S("biSystemMenu,biMinimize,biMaximize");
    return t;
  }();
  return table;
}

// Looks for the class's own entry first and then for the general one under the empty class name.
// ("TListBox", "ParentColor") finds 0 at once; ("TButton", "ParentColor") misses and falls back to
// the general 1. If both miss, the result is the table's end(), so callers must compare it with
// the same table.
template <class Table>
auto Find(const Table& table, std::string_view className, std::string_view name) {
  using TKey = std::pair<std::string_view, std::string_view>;
  auto it = table.find(TKey{className, name});
  if (it == table.end()) it = table.find(TKey{std::string_view(), name});
  return it;
}

// Lists the kinds that may be written; a kind not named here is read-only, so a new kind stays
// closed until it is added.
bool IsWritableKind(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkBool:
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString:
      return true;
    default:
      return false;
  }
}

// A value stored on the control once written; the class's default until then.
TAccess Stored(std::string_view name, TTypeKind kind, TValue fallback) {
  // The key is worked out once, at binding, and captured, so reads and writes need no lookup by
  // name.
  const int key = TControl::PropertyKey(name);
  TAccess access;
  access.Read = [key, fallback = std::move(fallback)](TComponent& c) -> TValue {
    // Null means never written. A value written equal to the default is still a stored value and
    // is returned from the control.
    const TValue* value = As<TControl>(c).StoredValue(key);
    return value ? *value : fallback;
  };
  // Read is already set at this point, so the other kinds leave with the default to read and an
  // empty Write.
  if (!IsWritableKind(kind)) return access;
  access.Write = [key, kind](TComponent& c, const TValue& v) {
    // Booleans are brought to 0 or 1 before they are stored: writing 5 reads back as 1. The other
    // kinds are stored as they come.
    if (kind == TTypeKind::tkBool)
      As<TControl>(c).StoreValue(key, int64_t{OrdinalOf(v) != 0});
    else
      As<TControl>(c).StoreValue(key, v);
  };
  return access;
}

// The fallback for a name that has no entry in the table of defaults. Enumerations and sets give a
// text because they are read as names, so the value has the same form as one from the table.
TValue ZeroOf(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
      return std::string();
    case TTypeKind::tkClass:
      return static_cast<TObject*>(nullptr);
    default:
      return int64_t{0};
  }
}

template <class T>
TComponentFactory Make() {
  // The lambda captures nothing; T is fixed when the template is instantiated, and the new control
  // gets its owner through the constructor.
  return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

}  // namespace

// Fills in how a property is read and written. The real state in Accesses goes first; only a name
// missing there becomes a stored value. "Sorted" on TListBox thus calls the control's getter and
// setter, while "Columns" is kept on the control and reads 0 until written.
void BindPropertyAccess(std::string_view className, TPropInfo& info) {
  // Read and Write stay as the caller passed them.
  if (info.Kind == TTypeKind::tkMethod) return;  // events are listed by their type name only
  const auto& accesses = Accesses();
  if (auto it = Find(accesses, className, info.Name); it != accesses.end()) {
    // Copied, not moved: the table is shared and serves every later binding.
    info.Read = it->second.Read;
    info.Write = it->second.Write;
    return;
  }
  const auto& defaults = Defaults();
  auto it = Find(defaults, className, info.Name);
  // Both functions are made for this one property, so they can be moved into info below.
  TAccess stored = Stored(info.Name, info.Kind, it != defaults.end() ? it->second : ZeroOf(info.Kind));
  info.Read = std::move(stored.Read);
  info.Write = std::move(stored.Write);
}

// Gives the function that creates a control of the named class. The result is empty for the two
// form names, so a caller has to test it before calling.
TComponentFactory ControlFactory(std::string_view className) {
  static const std::map<std::string_view, TComponentFactory, std::less<>> factories{
      {"TScrollBar", Make<TScrollBar>()}, {"TGroupBox", Make<TGroupBox>()},     {"TComboBox", Make<TComboBox>()},
      {"TListBox", Make<TListBox>()},     {"TEdit", Make<TEdit>()},             {"TMemo", Make<TMemo>()},
      {"TStaticText", Make<TStaticText>()}, {"TButton", Make<TButton>()},       {"TCheckBox", Make<TCheckBox>()},
      {"TToggleBox", Make<TToggleBox>()}, {"TRadioButton", Make<TRadioButton>()}, {"TLabel", Make<TLabel>()},
  };
  // The listed classes have an implementation of their own. A new control class that is missing
  // from the map would be created as a plain control, without any error here.
  if (auto it = factories.find(className); it != factories.end()) return it->second;
  // Forms are built by the program, never by an instruction.
  if (className == "TForm" || className == "TForm1") return {};
  // The ancestor control classes: a plain widget with the class's table.
  return [name = std::string(className)](TComponent* owner) -> TComponent* {
    // The name is captured as a std::string because the factory may be called long after the
    // caller's string_view has lost its text. ClassInfoOf is asked only when a control is created,
    // so an unknown name is not noticed when the factory is fetched.
    return new TPlainControl(owner, ClassInfoOf(name));
  };
}
