/*
 * Gives access to a component's published properties by name or descriptor, and answers questions
 * about their types from two constant tables, one of integer types and one of enumerations. A
 * lookup starts at the instance's class entry and climbs the Parent links, and the descriptor it
 * finds carries the accessors that do the actual reading and writing. The typed getters and
 * setters meet in Read and Write, so a missing accessor and the code-change mark are dealt with in
 * one place. GetPropValue chooses a getter by the property's kind and renders the result as text.
 * Class tables have to be filled through AddProp, which keeps the table, the name index and the
 * sorted list in step.
 */
#include "toolkit/runtime/TypInfo.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Requested class and property names are significant up to 255 bytes.
constexpr size_t kMaxNameLength = 255;

// The result is a view into the caller's bytes, so it lives no longer than the name passed in.
std::string_view CutName(std::string_view name) { return name.substr(0, std::min(name.size(), kMaxNameLength)); }

// An empty list of kinds is no filter: it accepts every kind.
bool KindIn(TTypeKind kind, const TTypeKinds& kinds) {
  return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The value a descriptor without read access shows: zero, empty text, no object.
TValue Read(TComponent& instance, const TPropInfo& prop) {
  if (!prop.Read) return TValue{};
  return prop.Read(instance);
}

// A write is a change made by code: what the widget signals meanwhile is not
// the user's click. The clicks a setter raises on purpose (Click, as a check
// box's Checked does) are not held back.
void Write(TComponent& instance, const TPropInfo& prop, const TValue& value) {
  // Writing to a property without write access does nothing and raises nothing, so a caller that
  // must know has to look at prop.Write itself.
  if (!prop.Write) return;
  // A counter stands behind this guard, so writes may nest: a setter that writes another property
  // of the same component leaves the mark set until the outer write ends. The destructor also
  // takes the mark off when the setter raises. It touches the component after the setter returns,
  // so a setter must not destroy its own instance.
  TComponent::TCodeChange change(instance);
  prop.Write(instance, value);
}

// An ordinal cut to the width in which the property's type stores it, read back
// signed or unsigned as the type is.
int64_t NarrowOrdinal(const TPropInfo& prop, int64_t value) {
  // A value outside the range wraps and is not refused: 300 written to a Byte becomes 44 (300 -
  // 256), and 255 written to a ShortInt becomes -1.
  switch (prop.OrdType) {
    case TOrdType::otSByte: return static_cast<int8_t>(value);
    case TOrdType::otUByte: return static_cast<uint8_t>(value);
    case TOrdType::otSWord: return static_cast<int16_t>(value);
    case TOrdType::otUWord: return static_cast<uint16_t>(value);
    case TOrdType::otSLong: return static_cast<int32_t>(value);
    case TOrdType::otULong: return static_cast<uint32_t>(value);
    // Values travel as int64_t, so the 64-bit types have nothing to cut; an unsigned one keeps its
    // bit pattern.
    case TOrdType::otSQWord:
    case TOrdType::otUQWord: break;
  }
  return value;
}

// Renders whichever form the accessor delivered: a number in decimal, text unchanged, an object as
// its address in unsigned decimal, with "0" for no object.
std::string OrdinalText(const TValue& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::to_string(reinterpret_cast<uintptr_t>(std::get<TObject*>(value)));
}

}  // namespace

namespace {

// The toolkit's integer types and how each is stored.
constexpr std::pair<std::string_view, TOrdType> kIntegerTypes[] = {
    {"LongInt", TOrdType::otSLong},        {"Integer", TOrdType::otSLong},       {"Byte", TOrdType::otUByte},
    {"ShortInt", TOrdType::otSByte},       {"SmallInt", TOrdType::otSWord},      {"Word", TOrdType::otUWord},
    {"Cardinal", TOrdType::otULong},       {"LongWord", TOrdType::otULong},      {"TCursor", TOrdType::otSWord},
    {"TTabOrder", TOrdType::otSWord},      {"TScrollBarInc", TOrdType::otUWord}, {"TGraphicsColor", TOrdType::otSLong},
    {"THelpContext", TOrdType::otSLong},   {"TModalResult", TOrdType::otSLong},  {"TBorderWidth", TOrdType::otSLong},
};

// The toolkit's enumeration types, each with its value names in ordinal order.
struct TEnumType {
  std::string_view Name;
  // Views one of the constant arrays below. These have static storage, so a span handed out by
  // EnumValueNames stays valid for the whole run.
  std::span<const std::string_view> Values;
};

// A name's position is its ordinal: alNone is 0 and alClient is 5. Inserting or moving a name in
// any of these arrays changes the ordinals of the names after it.
constexpr std::string_view kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
constexpr std::string_view kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// The first two names of kAlignment at the same ordinals, but without taCenter, which EnumOrdinal
// therefore refuses for TLeftRight.
constexpr std::string_view kLeftRight[] = {"taLeftJustify", "taRightJustify"};
constexpr std::string_view kBiDiMode[] = {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                                          "bdRightToLeftReadingOnly"};
constexpr std::string_view kBorderStyle[] = {"bsNone", "bsSingle"};
// Shares bsNone and bsSingle with kBorderStyle, which is one reason why a value name is looked up
// only together with its type name.
constexpr std::string_view kFormBorderStyle[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                 "bsDialog", "bsToolWindow", "bsSizeToolWin"};
constexpr std::string_view kStaticBorderStyle[] = {"sbsNone", "sbsSingle", "sbsSunken"};
constexpr std::string_view kCheckBoxState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
constexpr std::string_view kComboBoxStyle[] = {"csDropDown",          "csSimple",
                                               "csDropDownList",      "csOwnerDrawFixed",
                                               "csOwnerDrawVariable", "csOwnerDrawEditableFixed",
                                               "csOwnerDrawEditableVariable"};
constexpr std::string_view kListBoxStyle[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual"};
constexpr std::string_view kDefaultMonitor[] = {"dmDesktop", "dmPrimary", "dmMainForm", "dmActiveForm"};
constexpr std::string_view kDragKind[] = {"dkDrag", "dkDock"};
constexpr std::string_view kDragMode[] = {"dmManual", "dmAutomatic"};
constexpr std::string_view kEchoMode[] = {"emNormal", "emNone", "emPassword"};
constexpr std::string_view kEditCharCase[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
constexpr std::string_view kFormStyle[] = {"fsNormal", "fsMDIChild", "fsMDIForm",
                                           "fsStayOnTop", "fsSplash", "fsSystemStayOnTop"};
constexpr std::string_view kHelpType[] = {"htKeyword", "htContext"};
constexpr std::string_view kPopupMode[] = {"pmNone", "pmAuto", "pmExplicit"};
constexpr std::string_view kPosition[] = {"poDesigned",       "poDefault",       "poDefaultPosOnly",
                                          "poDefaultSizeOnly", "poScreenCenter",  "poDesktopCenter",
                                          "poMainFormCenter", "poOwnerFormCenter", "poWorkAreaCenter"};
constexpr std::string_view kScrollBarKind[] = {"sbHorizontal", "sbVertical"};
constexpr std::string_view kScrollStyle[] = {"ssNone",           "ssHorizontal",   "ssVertical", "ssBoth",
                                             "ssAutoHorizontal", "ssAutoVertical", "ssAutoBoth"};
constexpr std::string_view kShowInTaskbar[] = {"stDefault", "stAlways", "stNever"};
constexpr std::string_view kTextLayout[] = {"tlTop", "tlCenter", "tlBottom"};
constexpr std::string_view kWindowState[] = {"wsNormal", "wsMinimized", "wsMaximized", "wsFullScreen"};
// The track bar's, which the worked example of docs/adding-a-control.md declares.
constexpr std::string_view kTrackBarOrientation[] = {"trHorizontal", "trVertical"};

// An enumeration type is known to the lookups below only through its entry here; the array of
// names alone is not enough.
constexpr TEnumType kEnumTypes[] = {
    {"TAlign", kAlign},
    {"TAlignment", kAlignment},
    {"TLeftRight", kLeftRight},
    {"TBiDiMode", kBiDiMode},
    {"TBorderStyle", kBorderStyle},
    {"TFormBorderStyle", kFormBorderStyle},
    {"TStaticBorderStyle", kStaticBorderStyle},
    {"TCheckBoxState", kCheckBoxState},
    {"TComboBoxStyle", kComboBoxStyle},
    {"TListBoxStyle", kListBoxStyle},
    {"TDefaultMonitor", kDefaultMonitor},
    {"TDragKind", kDragKind},
    {"TDragMode", kDragMode},
    {"TEchoMode", kEchoMode},
    {"TEditCharCase", kEditCharCase},
    {"TFormStyle", kFormStyle},
    {"THelpType", kHelpType},
    {"TPopupMode", kPopupMode},
    {"TPosition", kPosition},
    {"TScrollBarKind", kScrollBarKind},
    {"TScrollStyle", kScrollStyle},
    {"TShowInTaskbar", kShowInTaskbar},
    {"TTextLayout", kTextLayout},
    {"TWindowState", kWindowState},
    {"TTrackBarOrientation", kTrackBarOrientation},
};

}  // namespace

// The type name must match exactly, letter case included. An unknown type gives an empty span, not
// an error.
std::span<const std::string_view> EnumValueNames(std::string_view typeName) {
  for (const TEnumType& type : kEnumTypes)
    if (type.Name == typeName) return type.Values;
  return {};
}

// Returns the position in the type's array, so "alLeft" of TAlign gives 3. The result -1 stands
// for an unknown type as well as for an unknown value, and the value's letter case counts, unlike
// that of property names.
int GetEnumValue(std::string_view typeName, std::string_view valueName) {
  const std::span<const std::string_view> names = EnumValueNames(typeName);
  const auto it = std::find(names.begin(), names.end(), valueName);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// The raising form of GetEnumValue. For TDragKind and "dkNone" the message reads: "dkNone" is not
// a value of TDragKind (dkDrag, dkDock). With an unknown type the brackets stay empty.
int EnumOrdinal(std::string_view typeName, std::string_view valueName) {
  const int ordinal = GetEnumValue(typeName, valueName);
  if (ordinal >= 0) return ordinal;
  std::string names;
  for (std::string_view name : EnumValueNames(typeName)) names += (names.empty() ? "" : ", ") + std::string(name);
  throw EUnknownEnumValue("\"" + std::string(valueName) + "\" is not a value of " + std::string(typeName) + " (" +
                          names + ")");
}

// Kinds other than tkEnumeration give an empty span, whatever their type name is.
std::span<const std::string_view> TPropInfo::ValueNames() const {
  return Kind == TTypeKind::tkEnumeration ? EnumValueNames(TypeName) : std::span<const std::string_view>{};
}

// Tells a listed type from an unlisted one, which OrdTypeOf does not: it takes an unlisted integer
// type for a signed 32-bit one.
bool IsIntegerTypeName(std::string_view typeName) {
  for (const auto& [name, type] : kIntegerTypes)
    if (name == typeName) return true;
  return false;
}

// The kind alone settles the storage, except for tkInteger, where the type name decides.
TOrdType OrdTypeOf(TTypeKind kind, std::string_view typeName) {
  switch (kind) {
    case TTypeKind::tkBool:
    case TTypeKind::tkChar:
      return TOrdType::otUByte;
    case TTypeKind::tkWChar:
    case TTypeKind::tkUChar:
      return TOrdType::otUWord;
    case TTypeKind::tkQWord:
      return TOrdType::otUQWord;
    case TTypeKind::tkInteger:
      break;
    // Enumerations, tkInt64 and the kinds that hold no ordinal end here. With this width
    // NarrowOrdinal passes a value on uncut.
    default:
      return TOrdType::otSQWord;
  }
  // "Byte" gives otUByte, for example; a name that is not in the table is taken as signed 32-bit.
  for (const auto& [name, type] : kIntegerTypes)
    if (name == typeName) return type;
  return TOrdType::otSLong;
}

TOrdRange OrdRangeOf(TOrdType type) {
  switch (type) {
    case TOrdType::otSByte: return {INT8_MIN, INT8_MAX};
    case TOrdType::otUByte: return {0, UINT8_MAX};
    case TOrdType::otSWord: return {INT16_MIN, INT16_MAX};
    case TOrdType::otUWord: return {0, UINT16_MAX};
    case TOrdType::otSLong: return {INT32_MIN, INT32_MAX};
    case TOrdType::otULong: return {0, UINT32_MAX};
    case TOrdType::otSQWord: break;
    // The upper bound stops at INT64_MAX because ordinals are carried as int64_t.
    case TOrdType::otUQWord: return {0, INT64_MAX};
  }
  return {INT64_MIN, INT64_MAX};
}

// Only the pointer is kept, so the descriptor must outlive the class entry. Its name must not
// change afterwards either, as both the index key and the place in SortedProps come from it.
void TClassInfo::AddProp(const TPropInfo* prop) {
  Props.push_back(prop);
  PropIndex.emplace(UpperAscii(prop->Name), prop);
  // Before the first entry whose name is not smaller, as GetPropList sorts.
  const auto place = std::lower_bound(SortedProps.begin(), SortedProps.end(), prop->Name,
                                      [](const TPropInfo* entry, const std::string& name) { return entry->Name < name; });
  SortedProps.insert(place, prop);
}

const TPropInfo* TClassInfo::FindOwnProp(std::string_view name) const { return FindOwnProp(name, UpperAscii(name)); }

// Expects folded to be UpperAscii(name); GetPropInfo folds once and passes the same text for each
// class on its way up.
const TPropInfo* TClassInfo::FindOwnProp(std::string_view name, const std::string& folded) const {
  // The index answers only while it has as many entries as the table. When the counts differ, for
  // example after a descriptor was put into Props directly, the table is scanned in order and the
  // first match wins.
  if (PropIndex.size() == Props.size()) {
    auto it = PropIndex.find(folded);
    return it == PropIndex.end() ? nullptr : it->second;
  }
  for (const TPropInfo* prop : Props)
    if (SameTextAscii(prop->Name, name)) return prop;
  return nullptr;
}

// The class counts as its own ancestor, and letter case is ignored.
bool TClassInfo::InheritsFrom(std::string_view className) const {
  for (const TClassInfo* cls = this; cls; cls = cls->Parent)
    if (SameTextAscii(cls->ClassName, className)) return true;
  return false;
}

// The class's own table is asked before its parent's, so a property declared again in a derived
// class hides the inherited one. Of a 300-byte name only the first 255 bytes are compared. Returns
// nullptr when no class in the chain has the property.
const TPropInfo* GetPropInfo(const TClassInfo& cls, std::string_view name) {
  const std::string_view wanted = CutName(name);
  const std::string folded = UpperAscii(wanted);
  for (const TClassInfo* c = &cls; c; c = c->Parent)
    if (const TPropInfo* prop = c->FindOwnProp(wanted, folded)) return prop;
  return nullptr;
}

const TPropInfo* GetPropInfo(const TComponent& instance, std::string_view name) {
  return GetPropInfo(instance.ClassType(), name);
}

const TPropInfo& FindPropInfo(const TComponent& instance, std::string_view name) {
  const TPropInfo* prop = GetPropInfo(instance, name);
  // The message shows the name as requested, not the part cut to 255 bytes that was looked up.
  if (!prop) throw EPropertyError("Unknown property: \"" + std::string(name) + "\"");
  return *prop;
}

// Lists the descriptors in this class's own Props and does not climb to Parent, unlike
// GetPropInfo. Without a list it only counts, and sorted has no effect; a list that is passed
// loses its earlier content.
int GetPropList(const TClassInfo& cls, const TTypeKinds& kinds, std::vector<const TPropInfo*>* list, bool sorted) {
  if (list) list->clear();
  int count = 0;
  for (const TPropInfo* prop : cls.Props) {
    if (!KindIn(prop->Kind, kinds)) continue;
    ++count;
    if (list) list->push_back(prop);
  }
  if (list && sorted) {
    // By plain byte order of the names. Each descriptor goes before the first
    // entry whose name is not smaller, so of equal names the later one comes
    // first: a stable sort of the table taken backwards gives the same order.
    // Another way to that order than AddProp's insertion, so that the two can
    // check each other.
    std::reverse(list->begin(), list->end());
    // Stability is what keeps the order of equal names: a table of b, a (first), a (second) is
    // reversed to a (second), a (first), b and must stay so. A plain std::sort could swap the two.
    std::stable_sort(list->begin(), list->end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return a->Name < b->Name; });
  }
  return count;
}

// An object reference gives its address as a number. Text gives 0, so an enumeration whose
// accessor delivers value names has to be read with GetEnumProp.
int64_t GetOrdProp(TComponent& instance, const TPropInfo& prop) {
  const TValue value = Read(instance, prop);
  if (const auto* number = std::get_if<int64_t>(&value)) return *number;
  if (const auto* object = std::get_if<TObject*>(&value)) return static_cast<int64_t>(reinterpret_cast<intptr_t>(*object));
  return 0;
}

// The value is narrowed before the setter sees it: 70000 for a Word property arrives as 4464
// (70000 - 65536).
void SetOrdProp(TComponent& instance, const TPropInfo& prop, int64_t value) {
  Write(instance, prop, TValue{NarrowOrdinal(prop, value)});
}

// A value that is not text gives an empty string, not its decimal form.
std::string GetStrProp(TComponent& instance, const TPropInfo& prop) {
  const TValue value = Read(instance, prop);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

void SetStrProp(TComponent& instance, const TPropInfo& prop, const std::string& value) {
  Write(instance, prop, TValue{value});
}

std::string GetEnumProp(TComponent& instance, const TPropInfo& prop) { return OrdinalText(Read(instance, prop)); }

void SetEnumProp(TComponent& instance, const TPropInfo& prop, const std::string& valueName) {
  // Called only for the exception it raises on an unknown name, before the setter can change
  // anything. The setter then gets the name, not the ordinal.
  EnumOrdinal(prop.TypeName, valueName);
  Write(instance, prop, TValue{valueName});
}

// A nullptr may mean an empty reference, a property without read access or a value that is no
// object.
TObject* GetObjectProp(TComponent& instance, const TPropInfo& prop) {
  const TValue value = Read(instance, prop);
  if (const auto* object = std::get_if<TObject*>(&value)) return *object;
  return nullptr;
}

void SetObjectProp(TComponent& instance, const TPropInfo& prop, TObject* value) {
  Write(instance, prop, TValue{value});
}

// An unknown name raises EPropertyError here, before any accessor runs.
std::string GetPropValue(TComponent& instance, std::string_view name, bool preferStrings) {
  return GetPropValue(instance, FindPropInfo(instance, name), preferStrings);
}

std::string GetPropValue(TComponent& instance, const TPropInfo& prop, bool preferStrings) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkUChar:
    case TTypeKind::tkInt64:
      return std::to_string(GetOrdProp(instance, prop));
    case TTypeKind::tkQWord:
      // Undoes the signed transport: a stored -1 prints as 18446744073709551615.
      return std::to_string(static_cast<uint64_t>(GetOrdProp(instance, prop)));
    case TTypeKind::tkBool:
      // Any non-zero ordinal counts as true, so the text is always one of these two.
      return GetOrdProp(instance, prop) != 0 ? "1" : "0";
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
    case TTypeKind::tkFloat:
    case TTypeKind::tkVariant:
      // Value names, member lists and numbers come from the access as text.
      return OrdinalText(Read(instance, prop));
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
      return GetStrProp(instance, prop);
    case TTypeKind::tkClass:
      // The address is the object's identity, so two properties that refer to the same object give
      // the same text; an empty reference gives "0".
      return std::to_string(reinterpret_cast<uintptr_t>(GetObjectProp(instance, prop)));
    case TTypeKind::tkMethod:
      // An event property shows its type name; the instance is not read.
      return prop.TypeName;
    default:
      // Reached by the kinds not listed above; the message names the property's type, not the
      // property.
      throw EPropertyConvertError("Invalid Property Type: " + prop.TypeName);
  }
}
